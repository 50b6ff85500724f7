#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan, UBSan) and runs each for its share of a fixed
# time, each from its own corpus in build-fuzz/corpus/, which is kept from run to run and starts
# from the seeds in tests/fuzz/seeds/.
# Usage: scripts/fuzz.sh [seconds]   (default 60, shared among the targets)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh clang libclang-rt-dev
# target:seeds, the seeds in tests/fuzz/seeds/
targets=(fuzz_cutter:peer fuzz_answer:answer fuzz_brain:brain fuzz_receive:peer)
CXX=clang++ scripts/build.sh build-fuzz -DPENTALINK_FUZZ=ON -DPENTALINK_TESTS=OFF -- "${targets[@]%%:*}"
share=$(( ${1:-60} / ${#targets[@]} ))
[ "$share" -ge 1 ] || share=1
for t in "${targets[@]}"; do
  name=${t%%:*}
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  cp -n tests/fuzz/seeds/"${t##*:}"/* "$corpus"/
  log=build-fuzz/$name.log
  if ! build-fuzz/tests/fuzz/"$name" -max_total_time="$share" -max_len=4096 -print_final_stats=1 \
      -artifact_prefix=build-fuzz/"$name"- "$corpus" > "$log" 2>&1; then
    tail -60 "$log"
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "$name: $runs inputs in $share s ($(( runs / share )) a second), corpus $(ls "$corpus" | wc -l) files"
done
