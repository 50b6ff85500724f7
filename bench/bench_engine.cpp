// The engine's speed: positions searched per second in an opening, and for each position of
// the tactics table the time to answer (given 5 s; forced answers and wins by fours return as
// soon as found, and should take < 100 ms) and the least time limit that gives a right answer.
#include "engine/Engine.h"
#include "Tactics.h"

#include <benchmark/benchmark.h>

namespace {

using namespace std::chrono_literals;

void setUp(engine::Engine& e, int top, const std::vector<std::string>& rows, int toMove)
{
    e.newMatch();
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[y].size()); ++x)
            if (rows[y][x] == 'X' || rows[y][x] == 'O')
                e.place({x, top + y}, rows[y][x] == 'X' ? engine::Black : engine::White);
    e.setToMove(toMove);
}

// An opening with nothing forced, where the search runs all its time.
const std::vector<std::string> opening = {
    "...............",
    "......XO.......",
    ".......XO......",
    "......OX.......",
};

void search(benchmark::State& state)
{
    engine::Engine e(5);
    std::int64_t nodes = 0;
    int depth = 0;
    for (auto _ : state) {
        setUp(e, 5, opening, engine::Black);
        benchmark::DoNotOptimize(e.best(std::chrono::milliseconds(state.range(0))));
        nodes += e.stats().nodes;
        depth = e.stats().depth;
    }
    state.counters["nodes/s"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
    state.counters["depth"] = depth;
}
BENCHMARK(search)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

bool right(const tactics::Position& p, engine::Move m)
{
    const int y = m.y - p.top;
    return y >= 0 && y < int(p.rows.size()) && m.x < int(p.rows[y].size()) && p.rows[y][m.x] == '*';
}

void solve(benchmark::State& state)
{
    const tactics::Position& p = tactics::all()[std::size_t(state.range(0))];
    state.SetLabel(p.name);
    engine::Engine e(4);
    bool solved = false;
    for (auto _ : state) {
        state.PauseTiming();
        setUp(e, p.top, p.rows, p.toMove);
        state.ResumeTiming();
        solved = right(p, e.best(5000ms));
    }
    int enough = 1;
    for (; enough <= 4096; enough *= 2) {
        setUp(e, p.top, p.rows, p.toMove);
        if (right(p, e.best(std::chrono::milliseconds(enough))))
            break;
    }
    state.counters["right"] = solved;
    state.counters["enough_ms"] = enough;
}
BENCHMARK(solve)->DenseRange(0, int(tactics::all().size()) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
