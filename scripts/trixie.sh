#!/usr/bin/env bash
# The game on Debian 13 (trixie), as a user there meets it, in a trixie root made with mmdebstrap
# and kept between runs (PENTALINK_TRIXIE_ROOT, by default /var/cache/pentalink/trixie; remove it
# to start from nothing). A copy of this clone's files is built in the root (/root/pentalink, with
# its own build folders), where it runs, each step timed:
#   scripts/setup.sh                      what a user installs there
#   scripts/play.sh --version             the player's command
#   the suite's stage of scripts/test.sh  every target, the benchmarks too, then the suite under CTest
#   the home router's stage               internet play through miniupnpd, with trixie's miniupnpc
#   scripts/package.sh                    the .deb, with lintian's verdict
#   apt-get install ./build-deb/*.deb     the package installed, then started with --version
# Every build there fails on a deprecation warning (of Qt, or of anything else). A ccache in the
# root (/var/cache/ccache there) keeps a run with a kept root short. Needs root (chroot, mounts):
# skipped otherwise. Whatever is mounted in the root is unmounted in every outcome.
# Usage: scripts/trixie.sh
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = --inside ]; then
  # In the root, from the copy of the clone. Each step runs even when an earlier one failed, as in
  # test.sh, but for the package's install, which needs the package.
  failed=()
  step() { # NAME COMMAND...
    local name=$1 start=$SECONDS
    shift
    echo "--- trixie: $name"
    if "$@"; then
      echo "--- trixie: $name: $((SECONDS - start)) s"
    else
      echo "--- trixie: $name: FAILED after $((SECONDS - start)) s"
      failed+=("$name")
      return 1
    fi
  }
  version="Pentalink $(sed -n 's/^project(Pentalink VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
  play() {
    scripts/play.sh --version | tee /tmp/play.log && [ "$(tail -n 1 /tmp/play.log)" = "$version" ]
  }
  suite() {
    scripts/setup.sh libbenchmark-dev &&
      scripts/build.sh build -DPENTALINK_BENCH=ON -DCMAKE_CXX_FLAGS="$CXXFLAGS" &&
      ctest --test-dir build --output-on-failure
  }
  installed() {
    local said
    apt-get install -y -qq --no-install-recommends "$PWD"/build-deb/pentalink_*.deb >/dev/null &&
      said=$(QT_QPA_PLATFORM=offscreen /usr/games/pentalink --version) && echo "$said" &&
      [ "$said" = "$version" ] && /usr/games/pentalink-bot --version &&
      apt-get purge -y -qq pentalink >/dev/null
  }
  echo "--- trixie: Debian $(cat /etc/debian_version)"
  ccache --zero-stats >/dev/null 2>&1 || true
  step "scripts/setup.sh" scripts/setup.sh || true
  echo "--- trixie: $(g++ --version | head -n 1); qt6-base-dev $(dpkg-query -W -f='${Version}' qt6-base-dev);" \
    "libminiupnpc-dev $(dpkg-query -W -f='${Version}' libminiupnpc-dev); cmake $(dpkg-query -W -f='${Version}' cmake)"
  step "scripts/play.sh --version" play || true
  step "build everything (benchmarks too) and run the suite" suite || true
  step "internet play through a simulated home router" \
    ctest --test-dir build -C netns -R '^home_network$' --output-on-failure || true
  step "Debian package" scripts/package.sh && step "the package installed and started" installed || true
  echo "--- trixie: ccache, this run:" $(ccache --show-stats | awk '/^ *(Hits|Misses):/ && !seen[$1]++')
  [ ${#failed[@]} -eq 0 ] || { printf -- '--- trixie: failed: %s\n' "${failed[@]}"; exit 1; }
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: the trixie stage needs root (mmdebstrap, chroot, mounts)"
  exit 0
fi
scripts/setup.sh mmdebstrap

root=${PENTALINK_TRIXIE_ROOT:-/var/cache/pentalink/trixie}
mkdir -p "$(dirname "$root")"
# One stage at a time in the root.
exec 9>"$root.lock"
flock -n 9 || { echo "waiting for another run of the trixie stage"; flock 9; }

# Everything mounted under $1, innermost first; processes still running in the root end first.
unmount() {
  local dir=$1 pid
  for pid in /proc/[0-9]*; do
    [ "$(readlink "$pid/root" 2>/dev/null)" = "$dir" ] && kill -9 "${pid#/proc/}" 2>/dev/null
  done
  grep -q " $dir[ /]" /proc/mounts || return 0
  umount -R "$dir" 2>/dev/null || umount -R -l "$dir"
}

if [ ! -d "$root" ]; then
  # Made beside it and moved in place once whole, so that an interrupted run leaves no half root.
  unmount "$root.new"
  rm -rf --one-file-system "$root.new"
  start=$SECONDS
  # From where this machine's apt fetches Debian (its archive and its security archive), else
  # from mmdebstrap's own choice; trixie's updates and security come along either way.
  host_source() { # SUITE: the address of the host's Debian source for SUITE
    apt-cache policy | awk -v suite="$1" '
      $1 ~ /^[0-9]+$/ && $2 ~ /:\/\// { uri = $2; split($3, s, "/"); current = s[1] }
      $1 == "release" && current == suite && /o=Debian,/ && !found { print uri; found = 1 }'
  }
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  archive=$(host_source "$codename") security=$(host_source "$codename-security")
  sources=()
  if [ -n "$codename" ] && [ -n "$archive" ] && [ -n "$security" ]; then
    sources=("deb $archive trixie main" "deb $archive trixie-updates main" "deb $security trixie-security main")
  fi
  echo "Making the trixie root $root (mmdebstrap)"
  mmdebstrap --quiet --variant=important --include=ccache trixie "$root.new" "${sources[@]}"
  touch "$root.new/var/lib/pentalink-upgraded"
  mv "$root.new" "$root"
  echo "Made the root in $((SECONDS - start)) s"
fi

trap 'unmount "$root"' EXIT
trap 'exit 1' INT TERM
# The root is a mount point of its own, so that `ip netns exec` can make its mounts private.
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount -t devtmpfs devtmpfs "$root/dev"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$root/dev/pts"
mount -t tmpfs tmpfs "$root/dev/shm"
mount -t tmpfs tmpfs "$root/run"
mount -t tmpfs tmpfs "$root/tmp"
rm -f "$root/etc/resolv.conf"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

run() { # COMMAND...: in the root, with a clean environment
  chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
    CMAKE_BUILD_PARALLEL_LEVEL="$(nproc)" CMAKE_CXX_COMPILER_LAUNCHER=ccache \
    CCACHE_DIR=/var/cache/ccache CCACHE_MAXSIZE=4G \
    CXXFLAGS=-Werror=deprecated-declarations DEB_CXXFLAGS_MAINT_APPEND=-Werror=deprecated-declarations \
    "$@"
}

# A kept root follows trixie's updates once a week, as a user's system does.
if [ -z "$(find "$root/var/lib/pentalink-upgraded" -mtime -7 2>/dev/null)" ]; then
  echo "Upgrading the root"
  run apt-get update -qq
  run apt-get full-upgrade -y -qq --no-install-recommends >/dev/null
  touch "$root/var/lib/pentalink-upgraded"
fi

# The clone's files as they are (tracked and new ones, not the ignored build folders), afresh.
rm -rf --one-file-system "$root/root/pentalink"
mkdir -p "$root/root/pentalink"
git ls-files -z --cached --others --exclude-standard |
  tar --null --files-from=- --ignore-failed-read -cf - | tar -xf - -C "$root/root/pentalink"

run bash -c 'cd /root/pentalink && scripts/trixie.sh --inside'
