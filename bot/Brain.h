#pragma once

// Our engine as a Gomocup brain: a manager sends one command a line (START, BEGIN, TURN,
// BOARD ... DONE, INFO, RESTART, TAKEBACK, ABOUT, END) and the brain answers each as the
// protocol says. Only the 15 x 15 board is played. Cells are "x,y", column first.

#include "engine/Engine.h"

#include <atomic>
#include <chrono>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace bot {

class Brain {
public:
    // While *stop is true (if given), each search ends at once with the best move it has.
    explicit Brain(int level = 4, const std::atomic<bool>* stop = nullptr);
    // Handles one line (with or without its CR) and writes any answer to `out`; false after END.
    bool handle(std::string_view line, std::ostream& out);

private:
    std::string move(std::ostream& out);
    std::chrono::milliseconds thinkingTime() const;

    engine::Engine e;
    const std::atomic<bool>* stop;
    bool started = false;
    bool readingBoard = false;
    std::vector<std::pair<engine::Move, int>> board;
    std::chrono::milliseconds turnLimit{-1};
    std::chrono::milliseconds timeLeft{-1};
};

// Runs a brain on the streams until END or the end of the input; returns the exit code.
int runBrain(std::istream& in, std::ostream& out, int level);

} // namespace bot
