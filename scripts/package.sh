#!/usr/bin/env bash
# Builds the Debian package from a Release build made with Debian's hardening flags
# (stack protector, fortified functions, read-only relocations, immediate binding).
#   scripts/package.sh [BUILD_DIR]     (default build/release)
# The last line printed is the path of the package.
set -euo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$SRC/build/release}

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
# Without -g: the program is installed stripped and no debug symbols are shipped, so
# debug information would only swell the build folder (630 MB with it).
cxxflags=$(sed -E 's/(^| )-g( |$)/ /' <<<"$cxxflags")
ldflags=$(dpkg-buildflags --get LDFLAGS)
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
jobs=${QUINTAR_PACKAGE_JOBS:-$(nproc)}; [ "$jobs" -ge 1 ] || jobs=1

# The flags are given every time: a build folder keeps the flags of its first run.
cmake -S "$SRC" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQUINTAR_SANITIZE=OFF -DQUINTAR_TESTS=OFF \
  -DQUINTAR_BENCH=OFF "${launcher[@]}" -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$BUILD" -j"$jobs" --target quintar >/dev/null
(cd "$BUILD" && rm -f quintar_*.deb && cpack -G DEB >/dev/null)
ls "$BUILD"/quintar_*.deb
