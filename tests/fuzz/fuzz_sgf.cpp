// Fuzzes the game-record reader with any file: it must never crash, and whatever it accepts
// must come back the same through the writer and the reader again.
#include "game/Record.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string error;
    const auto r = fromSgf(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!r)
        return error.empty() ? (std::abort(), 0) : 0;
    const auto again = fromSgf(toSgf(*r), error);
    if (!again || !(*again == *r))
        std::abort();
    return 0;
}
