#include "bot/Network.h"

#include <cstdio>

namespace bot {

// Network play comes with the connection side of the bot; until then the options are checked
// and this says so.
int playNetwork(const Options&)
{
    std::fputs("pentalink-bot: network play is not built yet\n", stderr);
    return 1;
}

} // namespace bot
