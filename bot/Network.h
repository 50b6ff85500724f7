#pragma once

#include "bot/Options.h"

namespace bot {

// Hosts or joins a game as the options say and plays it with our engine or the external brain
// of --engine; returns the program's exit code.
int playNetwork(const Options& options);

} // namespace bot
