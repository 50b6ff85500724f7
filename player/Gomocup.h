#pragma once

// The text of the Gomocup brain protocol, read and written in this one place for the whole bot:
// cells "x,y" (column first), whole numbers, and the lines a brain writes.

#include "engine/Engine.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace bot {

std::string cellText(engine::Move m);

// Without the blanks and line ends (space, tab, CR, LF) around it.
std::string_view trim(std::string_view line);

// Decimal digits and nothing else, no sign; a number out of the type's range is refused, never
// wrapped or clamped.
bool readNumber(std::string_view s, long long& n);

// A cell on the board, "x,y", or with `field` "x,y,field".
bool readCell(std::string_view s, engine::Move& m, long long* field = nullptr);

// Cuts what a brain writes into its lines, trimmed, leaving out its MESSAGE and DEBUG lines.
class LineReader {
public:
    static constexpr std::size_t Longest = 4096;

    void feed(const char* data, std::size_t size);
    std::optional<std::string> next();
    // More than Longest characters wait without a line end.
    bool overlong() const { return buffer.size() > Longest; }

private:
    std::string buffer;
};

} // namespace bot
