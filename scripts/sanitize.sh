#!/usr/bin/env bash
# Builds with sanitizers and runs the tests under them.
# Usage: scripts/sanitize.sh address   AddressSanitizer and UndefinedBehaviorSanitizer, every test
#        scripts/sanitize.sh thread    ThreadSanitizer, the tests of the threads, the loop, the protocol,
#                                      the port mapping, the engine and the bot, and the soak
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

case "${1:-}" in
  address) dir=build-asan; sanitize=address,undefined; targets=(all) ;;
  # Debian's Qt is not built for ThreadSanitizer: only the plain C++ core's tests run under it.
  thread) dir=build-tsan; sanitize=thread; targets=(test_threads test_loop test_protocol test_match test_table test_address test_router test_relay test_engine test_brain soak) ;;
  *) echo "usage: $0 address|thread" >&2; exit 2 ;;
esac
scripts/build.sh "$dir" -DPENTALINK_SANITIZE="$sanitize" -- "${targets[@]}"
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
tests=$(IFS='|'; echo "${targets[*]}")
[ "$tests" = all ] && tests=".*"
ctest --test-dir "$dir" --output-on-failure -R "^($tests)\$"
