#pragma once

#include "game/Game.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What is kept of one match: who played which colour, the moves in order, how it ended and
// when. Names are UTF-8, as all the game's texts.
struct Record {
    using Move = Stone;
    enum class Result { unfinished, black, white, draw };

    std::string black;
    std::string white;
    std::vector<Move> moves;
    Result result = Result::unfinished;
    std::string date; // YYYY-MM-DD

    bool operator==(const Record&) const = default;
};

// Today's local date as YYYY-MM-DD.
std::string today();

// The record as a five-in-a-row game record in the smart game format that other gomoku
// programs open: FF[4]GM[4]SZ[15]CA[UTF-8], a node per move. The reader takes names in
// UTF-8 and, where they are not valid UTF-8, as 8-bit Windows-1252.
std::string toSgf(const Record& r);

// The main line of a game record (the first variation wherever the record branches). None,
// with `error` set, for anything that is not a 15 x 15 five-in-a-row record whose moves can be
// played: other games or sizes, passes, setup stones, a move off the board or on a taken cell,
// colours that do not take turns, a move after five in a row, or a file above sgfLimit bytes.
constexpr std::size_t sgfLimit = 1 << 20;
std::optional<Record> fromSgf(std::string_view text, std::string& error);
