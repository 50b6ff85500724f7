#!/bin/bash
# Builds the benchmarks and a Release game in build-bench next to this folder, runs them all
# and prints their figures.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
source=$(dirname "$here")
build=$source/build-bench

"$source/scripts/setup.sh" libbenchmark-dev xvfb x11-utils

# Quiet when all goes well; what went wrong when not.
echo "building in $build ..."
mkdir -p "$build"
cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPENTALINK_BENCH=ON -DPENTALINK_TESTS=OFF >"$build/build.log" 2>&1 \
    && cmake --build "$build" --target bench_board bench_net bench_engine strength match depth pentalink >>"$build/build.log" 2>&1 \
    || { tail -40 "$build/build.log"; echo "bench/run.sh: the build failed; all of it is in $build/build.log" >&2; exit 1; }

echo "machine: $(nproc) cores, $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "== board (budget: winner on a full board < 20 us, drawStones of 225 stones < 2 ms)"
"$build/bench/bench_board" 2> >(grep -v -e propagateSizeHints -e XDG_RUNTIME_DIR >&2)
echo
echo "== network"
"$build/bench/bench_net"
echo
echo "== start-up"
"$here/startup.sh" "$build/pentalink"
echo
echo "== engine (budget: >= 1 M positions/s, every win by fours < 100 ms)"
"$build/bench/bench_engine"
echo
echo "== levels against each other, at a fifth of their thinking time"
"$build/bench/strength" 1 3 6 20 | tail -3
"$build/bench/strength" 3 5 6 20 | tail -3
echo
echo "== this engine against the frozen one: depth and positions/s at 1 s a move, then 50 games at 100 ms a move"
"$build/bench/depth" 1000 5
"$build/bench/match" --ms 100 --count 25 | tail -3
