#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the run command need.
# Non-interactive and idempotent: packages already present are skipped.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-qpa-plugins qt6-translations-l10n
  libgl-dev libxkbcommon-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgeographiclib-dev libeigen3-dev
  # chi-square quantiles of the global test of the rigorous adjustment
  libboost-math-dev
  libxlsxwriter-dev libzip-dev
  fonts-wqy-zenhei
  xvfb xauth x11-utils poppler-utils locales
  python3-ezdxf python3-openpyxl
  # makes the untrusted certificate of the update tests' https server
  openssl
  # the office converter that lays out the written .odt as a PDF, for the page tests
  libreoffice-writer-nogui
  # the Debian package and the checks of what it installs
  dpkg-dev file desktop-file-utils libxml2-utils shared-mime-info lintian man-db
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A comma-decimal locale, so the tests can prove that numbers ignore the locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
