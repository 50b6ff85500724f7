#pragma once

#include "player/Player.h"
#include "player/Thinker.h"
#include "table/Peer.h"
#include "thread/Thread.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class Table;

// The computer as the peer, in this program: our engine, or an external Gomocup brain, thinking
// on a thread of its own. It greets once for the whole game, answers each of the player's moves
// with one of its own, takes a move and its reply back when asked (if its player can), and in
// each match plays the colour that the player's choice leaves it. It never asks for the next
// match: the player does, with a click.
class EnginePeer : public Peer {
public:
    static constexpr const char* name = "Computer";

    // `colourOf` gives the player's colour (1 black, 0 white) in the match numbered from 0;
    // `hello`, unless empty, is said after the greeting.
    EnginePeer(Table& table, std::shared_ptr<tk::HandOff> ui, std::unique_ptr<bot::Player> player, bool takesBack,
               std::string hello, std::function<int(int match)> colourOf);

    // Greets the table and begins the first match; once it is the table's peer.
    void begin();

    bool connected() const override { return !failed_; }
    bool ended() const override { return failed_; }
    void sendMove(int column, int row) override { think(engine::Move{column, row}); }
    void sendChat(const std::string&) override {}
    void askNext() override;
    void stop() override { thinker_->stop(); }
    bool finished() const override { return thinker_->finished(); }
    bool computer() const override { return true; }
    bool takesBack() const override { return takesBack_; }
    void takeBack(const std::vector<Stone>& taken) override;

private:
    // The player's colour in the match, the engine's empty board, and its first move when it
    // plays black.
    void startMatch();
    void think(std::optional<engine::Move> peer);
    // What runs on the table's thread after a call: `step`, while this is the table's peer and
    // the match it was asked in is still on.
    std::function<void()> then(int match, std::function<void()> step);
    std::function<void()> failure(int match, const std::string& error);

    Table& table_;
    std::unique_ptr<bot::Player> player_;
    bool takesBack_;
    std::string hello_;
    std::function<int(int)> colourOf_;
    int match_ = 0; // the matches begun, less one
    bool failed_ = false;
    tk::Running<bot::Thinker> thinker_;
};
