#!/usr/bin/env bash
# Takes the screenshots in docs/: two windows after a match over 127.0.0.1, under Xvfb,
# at 1x (screenshot.png) and at 2x (screenshot@2x.png).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh xvfb xauth imagemagick
scripts/build.sh build -- screenshot

shoot() { # SCALE OUTPUT
  local w=$((994 * $1)) h=$((643 * $1))
  # The windows start from the display choices of a first run, apart from the player's own.
  local config
  config=$(mktemp -d)
  xvfb-run -a -s "-screen 0 ${w}x${h}x24" env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$1" \
    XDG_CONFIG_HOME="$config" bash -ec '
    build/tests/screenshot 10 > build/screenshot.out &
    for _ in $(seq 100); do grep -q ready build/screenshot.out && break; sleep 0.1; done
    grep -q ready build/screenshot.out
    sleep 1
    import -window root "$0"
    wait' "$2"
  rm -rf "$config"
}
shoot 1 docs/screenshot.png
shoot 2 docs/screenshot@2x.png
