#!/usr/bin/env bash
# Sets up, builds and starts the game (with the bot beside it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The bot and the packaging files too, so that build/bot/pentalink-bot and `cmake --install build` work.
scripts/build.sh build -- pentalink pentalink-bot packaging_files
exec build/pentalink "$@"
