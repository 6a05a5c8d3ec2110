#!/usr/bin/env bash
# Installs what builds the program, builds its Debian package and installs that
# package: directly as root, through sudo otherwise. Only what builds and runs the
# program comes in, never the tests' toolchain, and the build folder goes once the
# package is in.
#   scripts/install.sh [PACKAGE.deb]     (a package given is installed as it is)
# The package is installed every time, also over an installed one of the same
# version (a new build, or installed files changed since) or of a later one.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if [ $# -gt 0 ]; then
  deb=$(realpath -- "$1")
else
  bash scripts/setup.sh build
  mkdir -p build
  BUILD=$(mktemp -d "$PWD/build/install.XXXXXX")
  trap 'rm -rf "$BUILD"' EXIT
  # apt reads the package as its own unprivileged user.
  chmod 755 "$BUILD"
  deb=$(bash scripts/package.sh "$BUILD" | tail -n 1)
fi
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --reinstall --allow-downgrades "$deb"
