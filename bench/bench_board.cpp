// The win check and the drawing of the stones, the two things the window does on every move.
#include "MainWindowProbe.h"
#include "game/Game.h"
#include "ui_Main.h" // for the probe; AUTOUIC makes it for the sources that name it

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// A colouring with no five in a row in any direction: runs are at most two long.
int colourAt(int x, int y)
{
    return (x / 2 + y) % 2;
}

// The first `stones` cells of that colouring, column by column.
void fill(game& g, int stones)
{
    g.clear();
    for (int i = 0; i < stones; ++i)
        g.place(colourAt(i / 15, i % 15), i / 15, i % 15);
}

void winner(benchmark::State& state)
{
    game g;
    fill(g, static_cast<int>(state.range(0)));
    if (g.winner() != -1) {
        state.SkipWithError("the board has a five");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(g.winner());
}
BENCHMARK(winner)->ArgName("stones")->Arg(0)->Arg(112)->Arg(225)->Unit(benchmark::kMicrosecond);

void drawStones(benchmark::State& state)
{
    TForm1 w;
    // Shown as in play, so that each drawing asks the visible board to repaint.
    w.show();
    QApplication::processEvents();
    fill(in(w).theGame, 225);
    for (auto _ : state) {
        in(w).drawStones();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(drawStones)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
