#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need (as root, or through sudo).
# Usage: scripts/setup.sh [extra packages...]
set -euo pipefail

# libminiupnpc-dev and libnatpmp-dev: hosting asks the home router to open the port.
# iproute2, nftables, miniupnpd-nftables (the daemon alone): the tests' simulated home router.
packages=(cmake ninja-build g++ pkgconf qt6-base-dev qt6-base-private-dev fonts-wine libminiupnpc-dev libnatpmp-dev
          iproute2 nftables miniupnpd-nftables "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
