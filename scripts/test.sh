#!/usr/bin/env bash
# Sets up, builds and runs every test: the suite, the Debian package's checks, the suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, the thread tests under
# ThreadSanitizer, and a short fuzz run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh clang libclang-rt-dev iproute2
scripts/build.sh build
ctest --test-dir build --output-on-failure
scripts/package.sh
scripts/sanitize.sh thread
scripts/fuzz.sh 30
scripts/sanitize.sh address
