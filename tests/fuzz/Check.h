#pragma once

// What the fuzz targets check: a broken rule ends the run, and libFuzzer keeps the input.

#include <cstdlib>
#include <string>

inline void check(bool ok)
{
    if (!ok)
        std::abort();
}

// No control character: the text stays one line of the chat log.
inline bool oneLine(const std::string& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}
