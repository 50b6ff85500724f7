#!/usr/bin/env bash
# Sets up, builds everything and runs every test, stage by stage: the whole tree with the
# benchmarks and the suite under CTest (one build, build/), internet play through a simulated
# home router (the same build, network namespaces, skipped without root), the Debian package's checks
# (build-deb/), the core's tests and the soak under ThreadSanitizer (build-tsan/), every fuzz
# target for its share of 30 s (build-fuzz/), the suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/), and on Debian 13, in a kept trixie root, the set-up,
# play.sh, the suite's and the home router's stages and the package (scripts/trixie.sh; skipped
# without root). Each stage says its name and its time; every stage runs even when an earlier
# one failed, and the last line says whether all passed.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh clang libclang-rt-dev iproute2 libbenchmark-dev || exit 1

passed=() failed=()
stage() { # NAME COMMAND...
  local name=$1 start=$SECONDS
  shift
  echo "=== $name"
  if "$@"; then
    passed+=("$name")
    echo "=== $name: passed in $((SECONDS - start)) s"
  else
    failed+=("$name")
    echo "=== $name: FAILED after $((SECONDS - start)) s"
  fi
}
suite() {
  scripts/build.sh build -DPENTALINK_BENCH=ON && ctest --test-dir build --output-on-failure
}

stage "build everything (benchmarks too) and run the suite" suite
stage "internet play through a simulated home router (root)" \
  ctest --test-dir build -C netns -R '^home_network$' --output-on-failure
stage "Debian package" scripts/package.sh
stage "ThreadSanitizer" scripts/sanitize.sh thread
stage "fuzzing" scripts/fuzz.sh 30
stage "AddressSanitizer and UndefinedBehaviorSanitizer" scripts/sanitize.sh address
stage "Debian 13 (trixie root): set-up, play.sh, the suite, the home router, the package" scripts/trixie.sh

echo "${#passed[@]} passed, ${#failed[@]} failed"
if [ ${#failed[@]} -gt 0 ]; then
  printf 'Failed: %s\n' "${failed[@]}"
  exit 1
fi
echo "All stages passed."
