#!/usr/bin/env bash
# Builds the fuzz target (clang, libFuzzer, ASan, UBSan) and runs it for a fixed time.
# Usage: scripts/fuzz.sh [seconds]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh clang libclang-rt-dev
CXX=clang++ scripts/build.sh build-fuzz -DPENTALINK_FUZZ=ON -DPENTALINK_TESTS=OFF -- fuzz_receive
corpus=build-fuzz/corpus
mkdir -p "$corpus"
cp -n tests/fuzz/seeds/* "$corpus"/
log=build-fuzz/fuzz.log
if ! build-fuzz/tests/fuzz/fuzz_receive -max_total_time="${1:-60}" -max_len=4096 -print_final_stats=1 -artifact_prefix=build-fuzz/ "$corpus" > "$log" 2>&1; then
  tail -60 "$log"
  exit 1
fi
grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss)' "$log"
