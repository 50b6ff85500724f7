#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan, UBSan) and runs each for its share of a fixed
# time, each from its own corpus in build-fuzz/corpus/, which is kept from run to run and starts
# from the seeds in tests/fuzz/seeds/.
# Usage: scripts/fuzz.sh [seconds]   (default 60, shared among the targets)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh clang libclang-rt-dev
# target:seeds:longest input. The seeds are in tests/fuzz/seeds/. The cutter's inputs stop at two
# full receives (2 x 999 bytes and its two bytes of receive size): every cut of a message across
# receives and every text split into several messages fits, and a run costs less.
targets=(fuzz_cutter:peer:2048 fuzz_answer:answer:4096 fuzz_brain:brain:4096 fuzz_receive:peer:4096 fuzz_sgf:sgf:4096)
CXX=clang++ scripts/build.sh build-fuzz -DPENTALINK_FUZZ=ON -DPENTALINK_TESTS=OFF -- "${targets[@]%%:*}"
share=$(( ${1:-60} / ${#targets[@]} ))
[ "$share" -ge 1 ] || share=1
# A smaller quarantine than AddressSanitizer's 256 MB: freed memory is reused sooner, so an input
# touches fewer fresh pages; a use after free is still caught within the last 16 MB freed.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16}
for t in "${targets[@]}"; do
  IFS=: read -r name seeds longest <<< "$t"
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  cp -n tests/fuzz/seeds/"$seeds"/* "$corpus"/
  log=build-fuzz/$name.log
  start=$(date +%s%N)
  # Its CPU time too: on a shared machine the rate a second of CPU says more than the wall clock's.
  if ! cpu=$( { TIMEFORMAT='%U %S'; time build-fuzz/tests/fuzz/"$name" -max_total_time="$share" -max_len="$longest" \
      -print_final_stats=1 -artifact_prefix=build-fuzz/"$name"- "$corpus" > "$log" 2>&1; } 2>&1 ); then
    tail -60 "$log"
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  awk -v n="$name" -v r="$runs" -v ns=$(( $(date +%s%N) - start )) -v cpu="$cpu" -v c="$(ls "$corpus" | wc -l)" 'BEGIN {
    split(cpu, t, " "); wall = ns / 1e9; used = t[1] + t[2]
    printf "%s: %d inputs in %.1f s, %.0f a second (%.1f s of CPU: %.0f a CPU second); corpus %d files\n", n, r, wall, r / wall, used, r / used, c }'
done
