#!/usr/bin/env bash
# Builds the Debian package with CPack (in build-deb/, with Debian's hardening flags) and
# checks it: the desktop entry and the AppStream metadata as packaged, lintian with no
# error, and the program started from the package's files unpacked into a scratch folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh desktop-file-utils appstream lintian dpkg-dev file

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
scripts/build.sh build-deb -DCMAKE_BUILD_TYPE=None -DPENTALINK_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" --
rm -f build-deb/*.deb
(cd build-deb && cpack -G DEB > cpack.log) || { cat build-deb/cpack.log; exit 1; }
deb=$(echo build-deb/*.deb)

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
desktop-file-validate "$root"/usr/share/applications/pentalink.desktop
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
# Errors fail; the warnings left are listed, with why, in the README.
lintian --fail-on error "$deb"

version=$(QT_QPA_PLATFORM=offscreen "$root"/usr/games/pentalink --version 2>/dev/null)
expected="Pentalink $(dpkg-deb -f "$deb" Version | cut -d- -f1)"
[ "$version" = "$expected" ] || { echo "installed program says '$version', not '$expected'" >&2; exit 1; }
echo "$deb: $version"
