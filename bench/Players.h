#pragma once

// The engine of this tree and the frozen one in bench/baseline behind one interface, for the
// match program and the opening generator.

#include "bench/baseline/Engine.h"
#include "engine/Engine.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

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
    virtual int score() const = 0;                // of the last best(), for the side to move
    virtual int depth() const = 0;
    virtual std::int64_t nodes() const = 0;
};

template <class E, class M>
class Adapter : public Player {
public:
    explicit Adapter(int level) : e(level) {}
    void newMatch() override { e.newMatch(); }
    bool play(engine::Move m) override { return e.play(M{m.x, m.y}); }
    engine::Move best(const Limit& l) override
    {
        if constexpr (requires { e.shareTime(true); })
            e.shareTime(l.shared);
        const M m = l.nodes > 0 ? e.bestByNodes(l.nodes) : e.best(l.time);
        return {m.x, m.y};
    }
    int score() const override { return e.stats().score; }
    int depth() const override { return e.stats().depth; }
    std::int64_t nodes() const override { return e.stats().nodes; }
    E& engine() { return e; }

private:
    E e;
};

// The level of a player named as makePlayer() takes it.
inline int levelOf(const std::string& who)
{
    const std::size_t colon = who.find(':');
    return colon == std::string::npos || colon == who.find(":t") ? 4 : std::stoi(who.substr(colon + 1));
}

// "new" or "old" (the frozen engine), optionally with ":LEVEL" (4 by default), and for "new"
// ":tN" after the level for N search threads (1 by default).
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
    if (name == "old" && threads == 1)
        return std::make_unique<Adapter<baseline::Engine, baseline::Move>>(level);
    return nullptr;
}

} // namespace bench
