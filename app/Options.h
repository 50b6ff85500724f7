#pragma once

#include "game/Computer.h"
#include "net/Socket.h"

#include <QStringList>

#include <optional>
#include <string>

// What the command line asks of the game.
struct Options {
    // Where hosting listens.
    net::AddressLookup hostLookup;
    // Play against the computer at this level (1 to 5); 0: no.
    int computerLevel = 0;
    // The player's colour against the computer, when the command line chooses it.
    std::optional<computer::Side> side;
};

// Reads the command line (program name first). Prints help or the version and leaves with
// exit code 0 when asked; a bad value is one line on standard error and exit code 2.
Options readOptions(const QStringList& arguments);
