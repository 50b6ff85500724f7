#pragma once

#include "game/Record.h"

#include <algorithm>

class game;

// A recorded match shown move by move. Only the board is touched: no turn, no connection.
class Replay {
public:
    explicit Replay(Record r) : record_(std::move(r)) {}

    const Record& record() const { return record_; }
    // How many of the moves are on the board.
    int position() const { return position_; }
    int length() const { return int(record_.moves.size()); }

    void forward() { position_ = std::min(position_ + 1, length()); }
    void back() { position_ = std::max(position_ - 1, 0); }
    void start() { position_ = 0; }
    void end() { position_ = length(); }

    // Empties the board and puts the first position() moves on it.
    void show(game& g) const;

private:
    Record record_;
    int position_ = 0;
};
