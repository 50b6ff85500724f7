// Fuzzes our brain with what a Gomocup manager may write on its standard input: one line after
// another through Brain::handle. Every answer must be one line of the protocol, and every move it
// writes a cell of the board.
//
// The brain is made once (its search tables are large) and thinks no time at all, so that it
// answers at once; each line's answer, a move included, is awaited before the next line. Before
// each input a board left open is ended and a fresh START clears the match.
#include "Check.h"
#include "bot/Brain.h"
#include "player/Gomocup.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// An answer is one line: a move, OK, ERROR, UNKNOWN, or the ABOUT line.
void checkAnswer(std::string_view out)
{
    check(out.empty() || out.back() == '\n');
    for (std::size_t at = 0, end; at < out.size(); at = end + 1) {
        end = out.find('\n', at);
        const std::string_view line = out.substr(at, end - at);
        engine::Move m;
        check(bot::readCell(line, m) || line == "OK" || line.starts_with("ERROR") || line.starts_with("UNKNOWN") ||
              line.starts_with("name=\""));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static std::ostringstream out;
    static bot::Brain brain(1, out, std::chrono::milliseconds(0));
    brain.handle("DONE"); // ends a board left open
    brain.handle("START 15");
    brain.handle("INFO timeout_turn 5000");
    brain.finish();

    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    while (at <= input.size()) {
        std::size_t end = input.find('\n', at);
        if (end == std::string::npos)
            end = input.size();
        out.str({});
        const bool goesOn = brain.handle(std::string_view(input).substr(at, end - at));
        brain.finish();
        checkAnswer(out.view());
        if (!goesOn)
            break;
        at = end + 1;
    }
    return 0;
}
