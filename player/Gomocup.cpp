/*
 * Turns protocol text into values and back. Both number and cell parsing rest on one strict digit
 * reader and report bad input by returning false. LineReader gathers raw chunks, however they were
 * split, and hands out one finished line per call.
 */
#include "player/Gomocup.h"

#include <charconv>

namespace bot {

std::string cellText(engine::Move m)
{
    return std::to_string(m.x) + "," + std::to_string(m.y);
}

std::string_view trim(std::string_view line)
{
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t first = line.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

namespace {

// Digits only: every number of the protocol is a count, a cell or a time, never negative.
template <class T>
bool whole(std::string_view s, T& n)
{
    // from_chars would accept a minus sign for a signed type, so the first character must be a
    // digit.
    if (s.empty() || s[0] < '0' || s[0] > '9')
        return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    return ec == std::errc() && end == s.data() + s.size();
}

} // namespace

bool readNumber(std::string_view s, long long& n)
{
    return whole(s, n);
}

bool readCell(std::string_view s, engine::Move& m, long long* field)
{
    const std::size_t comma = s.find(',');
    if (comma == std::string_view::npos)
        return false;
    std::string_view rest = s.substr(comma + 1);
    // Without `field` the whole rest must be y, so "3,4,1" is refused; with it, that text gives x
    // 3, y 4 and field 1.
    const std::size_t second = field ? rest.find(',') : std::string_view::npos;
    long long f = 0;
    if (field && (second == std::string_view::npos || !whole(rest.substr(second + 1), f)))
        return false;
    // Parsed into a local, so a refused cell leaves the caller's values untouched.
    engine::Move read;
    if (!whole(s.substr(0, comma), read.x) || !whole(rest.substr(0, second), read.y) || !read.onBoard())
        return false;
    m = read;
    if (field)
        *field = f;
    return true;
}

void LineReader::feed(const char* data, std::size_t size)
{
    buffer.append(data, size);
}

std::optional<std::string> LineReader::next()
{
    for (std::size_t end; (end = buffer.find('\n')) != std::string::npos;) {
        // Copied before the erase, because trim() returns a view into the buffer.
        std::string line(trim(std::string_view(buffer).substr(0, end)));
        buffer.erase(0, end + 1);
        if (!line.starts_with("MESSAGE") && !line.starts_with("DEBUG"))
            return line;
    }
    return std::nullopt;
}

} // namespace bot
