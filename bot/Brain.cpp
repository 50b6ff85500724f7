#include "bot/Brain.h"

#include "bot/Gomocup.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <ostream>

namespace bot {

using engine::Move;
using namespace std::chrono_literals;

namespace {

constexpr int Own = engine::Black;
constexpr int Other = engine::White;

// The next word of `rest`, split as a stream's >> splits, and `rest` after it. A stream made for
// every line cost more than most commands.
std::string nextWord(std::string_view& rest)
{
    constexpr std::string_view blanks = " \t\n\v\f\r";
    const std::size_t start = std::min(rest.find_first_not_of(blanks), rest.size());
    const std::size_t end = std::min(rest.find_first_of(blanks, start), rest.size());
    const std::string word(rest.substr(start, end - start));
    rest.remove_prefix(end);
    return word;
}

} // namespace

Brain::Brain(int level, const std::atomic<bool>* stop) : e(level), stop(stop)
{
}

std::chrono::milliseconds Brain::thinkingTime() const
{
    // The level's time, within what the manager allows less a margin for answering.
    std::chrono::milliseconds t = engine::levelLimits(e.level()).time;
    if (turnLimit >= 0ms)
        t = std::min(t, turnLimit);
    if (timeLeft >= 0ms)
        t = std::min(t, timeLeft / 10);
    return std::max(10ms, t - std::max(30ms, t / 10));
}

std::string Brain::move(std::ostream& out)
{
    e.setToMove(Own);
    const Move m = e.best(thinkingTime(), stop);
    if (!e.place(m, Own))
        return "ERROR no move left";
    out << cellText(m) << "\n";
    return {};
}

bool Brain::handle(std::string_view text, std::ostream& out)
{
    const std::string line(trim(text));
    std::string error;
    if (readingBoard) {
        Move m;
        long long field = 0;
        if (line == "DONE") {
            readingBoard = false;
            e.newMatch();
            for (auto [stone, colour] : board)
                e.place(stone, colour);
            error = move(out);
        } else if (readCell(line, m, &field) && field >= 1 && field <= 3) {
            board.emplace_back(m, field == 1 ? Own : Other);
        } else {
            error = "ERROR bad board line \"" + line + "\"";
        }
        if (!error.empty())
            out << error << "\n";
        out.flush();
        return true;
    }

    std::string_view words = line;
    std::string command = nextWord(words);
    const std::string argument = nextWord(words), value = nextWord(words);
    std::transform(command.begin(), command.end(), command.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    Move m;
    long long n = 0;
    if (command.empty()) {
        return true;
    } else if (command == "END") {
        return false;
    } else if (command == "ABOUT") {
        out << "name=\"pentalink\", version=\"" PENTALINK_VERSION "\", author=\"Pentalink developers\", country=\"-\"\n";
    } else if (command == "START") {
        if (!readNumber(argument, n))
            error = "ERROR START needs a board size";
        else if (n != engine::Size)
            error = "ERROR only a 15 x 15 board is supported";
        else {
            started = true;
            e.newMatch();
            out << "OK\n";
        }
    } else if (command == "INFO") {
        if (argument == "timeout_turn" || argument == "time_left") {
            if (!readNumber(value, n) || n < 0)
                error = "ERROR bad " + argument + " \"" + value + "\"";
            else
                (argument == "timeout_turn" ? turnLimit : timeLeft) = std::chrono::milliseconds(n);
        }
    } else if (!started && (command == "BEGIN" || command == "TURN" || command == "BOARD" || command == "RESTART" || command == "TAKEBACK")) {
        error = "ERROR no START yet";
    } else if (command == "BEGIN") {
        error = move(out);
    } else if (command == "TURN") {
        if (!readCell(argument, m))
            error = "ERROR bad move \"" + argument + "\"";
        else if (!e.place(m, Other))
            error = "ERROR cannot play " + cellText(m);
        else
            error = move(out);
    } else if (command == "BOARD") {
        readingBoard = true;
        board.clear();
    } else if (command == "RESTART") {
        e.newMatch();
        out << "OK\n";
    } else if (command == "TAKEBACK") {
        if (!readCell(argument, m))
            error = "ERROR bad move \"" + argument + "\"";
        else if (!e.take(m))
            error = "ERROR " + cellText(m) + " is empty";
        else
            out << "OK\n";
    } else {
        error = "UNKNOWN command " + command;
    }
    if (!error.empty())
        out << error << "\n";
    out.flush();
    return true;
}

int runBrain(std::istream& in, std::ostream& out, int level)
{
    Brain brain(level);
    std::string line;
    while (std::getline(in, line))
        if (!brain.handle(line, out))
            break;
    return 0;
}

} // namespace bot
