#!/usr/bin/env bash
# Sets up, builds the Debian package and installs it: directly as root, through sudo
# otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
deb=$(bash scripts/package.sh | tail -n 1)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "$deb"
