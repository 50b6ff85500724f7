#pragma once

// Our engine as a Gomocup brain: a manager sends one command a line (START, BEGIN, TURN,
// BOARD ... DONE, INFO, RESTART, TAKEBACK, ABOUT, END) and the brain answers each as the
// protocol says. Only the 15 x 15 board is played. Cells are "x,y", column first. INFO rule
// chooses five or more, exactly five or renju.

#include "engine/Engine.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iosfwd>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace bot {

class Brain {
public:
    // Answers go to `out`. `longest`, when given, replaces the level's time for each move (the
    // manager's limits still apply).
    explicit Brain(int level, std::ostream& out, std::chrono::milliseconds longest = std::chrono::milliseconds(-1));
    ~Brain();
    Brain(const Brain&) = delete;
    Brain& operator=(const Brain&) = delete;

    // Handles one line (with or without its CR). A command that needs a move starts the search
    // and returns; the move is written when found. Any line but INFO that comes while searching
    // stops the search first, and that move is never written. False after END.
    bool handle(std::string_view line);
    // Waits until the move being searched for is written.
    void finish();
    // Search threads for the next moves (1 at first); only between searches.
    void setThreads(int n);
    // What the next move may take: the level's time (or the one given) within the manager's
    // turn and a share of what is left of its match, less a margin for answering.
    std::chrono::milliseconds thinkingTime() const;

private:
    void think();
    void stop();
    void say(const std::string& text);
    void searchLoop();

    engine::Engine e;
    std::ostream& out;
    std::chrono::milliseconds longest;
    // One search thread for the brain's life, started at the first move: a thread for every
    // move cost more than a quick move's search.
    std::thread searcher;
    std::mutex jobs;
    std::condition_variable jobsChanged;
    bool asked = false, searching = false, quitting = false;   // under `jobs`
    std::chrono::milliseconds limit{0};                        // of the move asked for
    std::atomic<bool> cancel{false};
    std::mutex writing;   // the output, and the move's stone once the search ends
    bool started = false;
    bool readingBoard = false;
    std::vector<std::pair<engine::Move, bool>> board;   // each stone and whether it is ours
    // The brain's colour: black when it moved first (it matters under renju). The rule is set on
    // the engine when a search starts: INFO may come while one runs.
    int own = engine::Black;
    engine::Rule rule = engine::Rule::FiveOrMore;
    std::chrono::milliseconds turnLimit{-1};
    std::chrono::milliseconds matchLimit{-1};   // 0: none
    std::chrono::milliseconds timeLeft{-1};
};

// Runs a brain on the streams until END or the end of the input; returns the exit code.
int runBrain(std::istream& in, std::ostream& out, int level, int threads = 1);

} // namespace bot
