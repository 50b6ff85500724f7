#include "bot/Brain.h"

#include "player/Gomocup.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <ostream>

namespace bot {

using engine::Move;
using namespace std::chrono_literals;

namespace {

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

Brain::Brain(int level, std::ostream& out, std::chrono::milliseconds longest) : e(level), out(out), longest(longest)
{
}

Brain::~Brain()
{
    stop();
    {
        const std::lock_guard<std::mutex> g(jobs);
        quitting = true;
    }
    jobsChanged.notify_all();
    if (searcher.joinable())
        searcher.join();
}

std::chrono::milliseconds Brain::thinkingTime() const
{
    // The level's time, within what the manager allows (a turn, and a share of what is left of
    // the match), each less a margin for answering; a time given to the brain itself is taken as
    // it is.
    const auto answered = [](std::chrono::milliseconds t) { return std::max(10ms, t - std::max(30ms, t / 20)); };
    std::chrono::milliseconds t = longest >= 0ms ? longest : answered(engine::levelLimits(e.level()).time);
    const std::chrono::milliseconds left = matchLimit == 0ms ? -1ms : timeLeft >= 0ms ? timeLeft : matchLimit;
    if (const auto allowed = engine::moveTime(turnLimit, left, e.stones()); allowed >= 0ms)
        t = std::min(t, answered(allowed));
    return t;
}

void Brain::say(const std::string& text)
{
    const std::lock_guard<std::mutex> g(writing);
    out << text << "\n";
    out.flush();
}

void Brain::think()
{
    e.setRule(rule);
    e.setToMove(own);
    e.shareTime(matchLimit > 0ms || timeLeft >= 0ms);
    cancel = false;
    {
        const std::lock_guard<std::mutex> g(jobs);
        limit = thinkingTime();
        asked = true;
    }
    if (!searcher.joinable())
        searcher = std::thread([this] { searchLoop(); });
    jobsChanged.notify_all();
}

void Brain::searchLoop()
{
    std::unique_lock<std::mutex> g(jobs);
    for (;;) {
        jobsChanged.wait(g, [this] { return asked || quitting; });
        if (quitting)
            return;
        asked = false;
        searching = true;
        const std::chrono::milliseconds time = limit;
        g.unlock();
        const Move m = e.best(time, &cancel);
        {
            const std::lock_guard<std::mutex> w(writing);
            if (!cancel) {
                out << (e.place(m, own) ? cellText(m) : "ERROR no move left") << "\n";
                out.flush();
            }
        }
        g.lock();
        searching = false;
        jobsChanged.notify_all();
    }
}

void Brain::stop()
{
    {
        // Under the lock: the search either has written its move already or never will.
        const std::lock_guard<std::mutex> g(writing);
        cancel = true;
    }
    finish();
}

void Brain::setThreads(int n)
{
    e.setThreads(n);
}

void Brain::finish()
{
    std::unique_lock<std::mutex> g(jobs);
    jobsChanged.wait(g, [this] { return !asked && !searching; });
}

bool Brain::handle(std::string_view text)
{
    const std::string line(trim(text));
    if (!line.starts_with("INFO "))
        stop();
    std::string error;
    if (readingBoard) {
        Move m;
        long long field = 0;
        if (line == "DONE") {
            readingBoard = false;
            // Black moved first: the brain, unless the other side has a stone more.
            const auto mine = std::count_if(board.begin(), board.end(), [](const auto& s) { return s.second; });
            own = std::ptrdiff_t(board.size()) - mine > mine ? engine::White : engine::Black;
            e.newMatch();
            for (auto [stone, ours] : board)
                e.place(stone, ours ? own : 1 - own);
            think();
        } else if (!readCell(line, m, &field) || field < 1 || field > 3) {
            error = "ERROR bad board line \"" + line + "\"";
        } else if (std::any_of(board.begin(), board.end(), [m](const auto& s) { return s.first == m; })) {
            error = "ERROR " + cellText(m) + " is given twice";
        } else {
            board.emplace_back(m, field == 1);
        }
        if (!error.empty())
            say(error);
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
        say("name=\"pentalink\", version=\"" PENTALINK_VERSION "\", author=\"Pentalink developers\", country=\"-\"");
    } else if (command == "START") {
        if (!readNumber(argument, n))
            error = "ERROR START needs a board size";
        else if (n != engine::Size)
            error = "ERROR only a 15 x 15 board is supported";
        else {
            started = true;
            own = engine::Black;
            e.newMatch();
            say("OK");
        }
    } else if (command == "INFO") {
        if (argument == "timeout_turn" || argument == "timeout_match" || argument == "time_left") {
            if (!readNumber(value, n) || n < 0)
                error = "ERROR bad " + argument + " \"" + value + "\"";
            else
                (argument == "timeout_turn" ? turnLimit : argument == "timeout_match" ? matchLimit : timeLeft) = std::chrono::milliseconds(n);
        } else if (argument == "rule") {
            // Bits: 1 exactly five, 4 renju (which wins over 1). 2 (a continuous game) is the
            // manager's to keep; 8 (caro) is not played: five or more, or what the other bits say.
            if (!readNumber(value, n) || n < 0)
                error = "ERROR bad rule \"" + value + "\"";
            else
                rule = n & 4 ? engine::Rule::Renju : n & 1 ? engine::Rule::ExactlyFive : engine::Rule::FiveOrMore;
        }
    } else if (!started && (command == "BEGIN" || command == "TURN" || command == "BOARD" || command == "RESTART" || command == "TAKEBACK")) {
        error = "ERROR no START yet";
    } else if (command == "BEGIN") {
        if (e.stones() == 0)
            own = engine::Black;
        think();
    } else if (command == "TURN") {
        // The other side's first stone on an empty board: it is black.
        const int mine = e.stones() == 0 ? engine::White : own;
        if (!readCell(argument, m))
            error = "ERROR bad move \"" + argument + "\"";
        else if (!e.place(m, 1 - mine))
            error = "ERROR cannot play " + cellText(m);
        else {
            own = mine;
            think();
        }
    } else if (command == "BOARD") {
        readingBoard = true;
        board.clear();
    } else if (command == "RESTART") {
        own = engine::Black;
        e.newMatch();
        say("OK");
    } else if (command == "TAKEBACK") {
        if (!readCell(argument, m))
            error = "ERROR bad move \"" + argument + "\"";
        else if (!e.take(m))
            error = "ERROR " + cellText(m) + " is empty";
        else
            say("OK");
    } else {
        error = "UNKNOWN command " + command;
    }
    if (!error.empty())
        say(error);
    return true;
}

int runBrain(std::istream& in, std::ostream& out, int level, int threads)
{
    // A stream tied to `out` (as std::cin is to std::cout) would flush it before each read,
    // outside the lock the search thread writes under: a move could leave twice.
    in.tie(nullptr);
    Brain brain(level, out);
    brain.setThreads(threads);
    std::string line;
    while (std::getline(in, line))
        if (!brain.handle(line))
            return 0;
    // The input ended: the manager still gets the move it asked for.
    brain.finish();
    return 0;
}

} // namespace bot
