// Fuzzes the reading of what an external brain writes: its output cut into lines at any receive
// boundary, and each line read as a move. A differential check: the cell reader agrees with a
// plain reading written here digit by digit, and the lines come out the same however the output
// is cut.
//
// Input: one byte that chooses the size of every receive (1 to 256), then the brain's output.
#include "Check.h"
#include "player/Gomocup.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// "x,y" with both numbers decimal digits only, of value 0 to 14.
bool plainCell(const std::string& s, int& x, int& y)
{
    const std::size_t comma = s.find(',');
    if (comma == std::string::npos)
        return false;
    int v[2];
    const std::string parts[2] = {s.substr(0, comma), s.substr(comma + 1)};
    for (int k = 0; k < 2; ++k) {
        if (parts[k].empty())
            return false;
        long long n = 0;
        for (char c : parts[k]) {
            if (c < '0' || c > '9')
                return false;
            n = std::min(n * 10 + (c - '0'), 1000LL);
        }
        if (n > 14)
            return false;
        v[k] = int(n);
    }
    x = v[0];
    y = v[1];
    return true;
}

std::vector<std::string> lines(const char* data, std::size_t size, std::size_t chunk)
{
    bot::LineReader reader;
    std::vector<std::string> out;
    for (std::size_t at = 0; at < size; at += chunk) {
        reader.feed(data + at, std::min(chunk, size - at));
        while (auto line = reader.next())
            out.push_back(*line);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const char* output = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;
    const std::vector<std::string> got = lines(output, length, 1 + data[0]);
    check(got == lines(output, length, length + 1));
    for (const std::string& line : got) {
        check(line.find('\n') == std::string::npos && !line.starts_with("MESSAGE") && !line.starts_with("DEBUG"));
        check(bot::trim(line) == line);
        engine::Move m;
        int x = -1, y = -1;
        const bool read = bot::readCell(line, m);
        check(read == plainCell(line, x, y));
        if (read)
            check(m.x == x && m.y == y && bot::cellText(m) == std::to_string(x) + "," + std::to_string(y));
    }
    return 0;
}
