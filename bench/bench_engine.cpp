// The engine's speed: positions searched per second in a quiet middle game, and the time to
// answer each position of the tactics table (the wins by fours should take < 100 ms).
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

// A quiet middle game: no fours, no open threes.
const std::vector<std::string> middleGame = {
    ".......O.......",
    "......XXO......",
    ".....OXOX......",
    "......OX.......",
    ".....X..O......",
};

void search(benchmark::State& state)
{
    engine::Engine e(5);
    std::int64_t nodes = 0;
    int depth = 0;
    for (auto _ : state) {
        setUp(e, 5, middleGame, engine::Black);
        benchmark::DoNotOptimize(e.best(std::chrono::milliseconds(state.range(0))));
        nodes += e.stats().nodes;
        depth = e.stats().depth;
    }
    state.counters["nodes/s"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
    state.counters["depth"] = depth;
}
BENCHMARK(search)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void solve(benchmark::State& state)
{
    const tactics::Position& p = tactics::all()[std::size_t(state.range(0))];
    state.SetLabel(p.name);
    engine::Engine e(4);
    for (auto _ : state) {
        state.PauseTiming();
        setUp(e, p.top, p.rows, p.toMove);
        state.ResumeTiming();
        benchmark::DoNotOptimize(e.best(5000ms));
    }
}
BENCHMARK(solve)->DenseRange(0, int(tactics::all().size()) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
