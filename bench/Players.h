#pragma once

// The engine of this tree and the frozen ones in bench/baseline and bench/baseline2 behind one
// interface, for the match program and the opening generator.

#include "bench/baseline/Engine.h"
#include "bench/baseline2/Engine.h"
#include "engine/Engine.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>

namespace bench {

struct Limit {
    std::chrono::milliseconds time{0};   // per move, when nodes is 0
    std::int64_t nodes = 0;              // per move
    bool shared = false;                 // time is shared out of a bank for the whole game
};

class Player {
public:
    virtual ~Player() = default;
    virtual void newMatch() = 0;                  // black to move
    virtual bool play(engine::Move m) = 0;
    virtual engine::Move best(const Limit& l) = 0;
    // From the next match on; false if the player knows only five or more.
    virtual bool setRule(engine::Rule r) { return r == engine::Rule::FiveOrMore; }
    virtual int score() const = 0;                // of the last best(), for the side to move
    virtual int depth() const = 0;
    virtual int reach() const { return 0; }       // the longest line searched, 0 if not told
    virtual std::int64_t nodes() const = 0;
};

template <class E, class M>
class Adapter : public Player {
public:
    explicit Adapter(int level) : e(level) {}
    void newMatch() override { e.newMatch(); }
    bool play(engine::Move m) override { return e.play(M{m.x, m.y}); }
    bool setRule(engine::Rule r) override
    {
        if constexpr (requires { e.setRule(r); }) {
            e.setRule(r);
            return true;
        }
        return Player::setRule(r);
    }
    engine::Move best(const Limit& l) override
    {
        if constexpr (requires { e.shareTime(true); })
            e.shareTime(l.shared);
        const M m = l.nodes > 0 ? e.bestByNodes(l.nodes) : e.best(l.time);
        return {m.x, m.y};
    }
    int score() const override { return e.stats().score; }
    int depth() const override { return e.stats().depth; }
    int reach() const override
    {
        if constexpr (requires { e.stats().reach; })
            return e.stats().reach;
        return 0;
    }
    std::int64_t nodes() const override { return e.stats().nodes; }
    E& engine() { return e; }

private:
    E e;
};

// A beginner: makes five when it can, else blocks the other side's five, else makes a line of
// four, else blocks where the other side would make one, else lengthens its own longest line;
// near the stones, ties broken at random (fixed seed). It never looks further ahead: the player
// that level 1 must not be too strong for.
class Beginner : public Player {
public:
    void newMatch() override
    {
        cells.fill(engine::Empty);
        side = engine::Black;
    }
    bool play(engine::Move m) override
    {
        if (!m.onBoard() || at(m.x, m.y) != engine::Empty)
            return false;
        cells[std::size_t(m.x * engine::Size + m.y)] = side;
        side ^= 1;
        return true;
    }
    engine::Move best(const Limit&) override
    {
        const int own = side, other = side ^ 1;
        // What each rule asks of a cell, strongest rule first: its own line, then the other's.
        const auto want = [&](int x, int y, int rule) {
            return rule == 0 ? longest(x, y, own) >= 5 : rule == 1 ? longest(x, y, other) >= 5
                 : rule == 2 ? longest(x, y, own) >= 4 : rule == 3 ? longest(x, y, other) >= 4 : true;
        };
        for (int rule = 0; rule < 5; ++rule) {
            engine::Move pick;
            int bestKey = -1, ties = 0;
            for (int x = 0; x < engine::Size; ++x)
                for (int y = 0; y < engine::Size; ++y) {
                    if (at(x, y) != engine::Empty || !nearStone(x, y) || !want(x, y, rule))
                        continue;
                    const int key = longest(x, y, own) * 100 + longest(x, y, other);
                    if (key > bestKey)
                        bestKey = key, ties = 0;
                    if (key == bestKey && random() % ++ties == 0)
                        pick = {x, y};
                }
            if (pick.onBoard())
                return pick;
        }
        return {engine::Size / 2, engine::Size / 2};
    }
    int score() const override { return 0; }
    int depth() const override { return 1; }
    std::int64_t nodes() const override { return 0; }

private:
    int at(int x, int y) const
    {
        return x < 0 || y < 0 || x >= engine::Size || y >= engine::Size ? -2 : cells[std::size_t(x * engine::Size + y)];
    }
    bool nearStone(int x, int y) const
    {
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                if (at(x + dx, y + dy) >= 0)
                    return true;
        return false;
    }
    // The longest line of `colour` a stone on (x, y) would be part of.
    int longest(int x, int y, int colour) const
    {
        int most = 0;
        for (const auto& [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}, {1, -1}}) {
            int n = 1;
            for (int k = 1; at(x + k * dx, y + k * dy) == colour; ++k)
                ++n;
            for (int k = 1; at(x - k * dx, y - k * dy) == colour; ++k)
                ++n;
            most = std::max(most, n);
        }
        return most;
    }

    std::array<int, engine::Size * engine::Size> cells{};
    int side = engine::Black;
    std::mt19937 random{1};
};

// The level of a player named as makePlayer() takes it.
inline int levelOf(const std::string& who)
{
    const std::size_t colon = who.find(':');
    return colon == std::string::npos || colon == who.find(":t") ? 4 : std::stoi(who.substr(colon + 1));
}

// "new", "old" (the first frozen engine) or "old2" (the engine frozen after step 27), optionally
// with ":LEVEL" (4 by default), and for "new" and "old2" ":tN" after the level for N search
// threads (1 by default); or "beginner".
inline std::unique_ptr<Player> makePlayer(const std::string& who)
{
    const std::size_t second = who.find(":t");
    const std::string name = who.substr(0, who.find(':'));
    const int level = levelOf(who);
    const int threads = second == std::string::npos ? 1 : std::stoi(who.substr(second + 2));
    if (name == "new") {
        auto p = std::make_unique<Adapter<engine::Engine, engine::Move>>(level);
        p->engine().setThreads(threads);
        return p;
    }
    if (who == "beginner")
        return std::make_unique<Beginner>();
    if (name == "old2") {
        auto p = std::make_unique<Adapter<baseline2::Engine, baseline2::Move>>(level);
        p->engine().setThreads(threads);
        return p;
    }
    if (name == "old" && threads == 1)
        return std::make_unique<Adapter<baseline::Engine, baseline::Move>>(level);
    return nullptr;
}

} // namespace bench
