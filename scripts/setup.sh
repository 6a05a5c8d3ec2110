#!/usr/bin/env bash
# Installs the Debian packages a task needs, by group:
#   scripts/setup.sh [build] [display] [test]     (no group: all of them)
#   build    building the program and its Debian package, and what it runs on
#   display  a virtual display, for running the window where there is none
#   test     the tests' libraries, oracles and checks (the office converter, lintian…)
# The install line asks for build only, the run command adds display when it needs
# it, the test command asks for everything.
# Non-interactive and idempotent: packages already present are skipped.
set -euo pipefail

BUILD=(
  build-essential cmake pkg-config
  # cpack's dependency list reads the program through file and dpkg-shlibdeps
  file dpkg-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev
  libeigen3-dev
  # chi-square quantiles of the global test of the rigorous adjustment
  libboost-math-dev
  libxlsxwriter-dev libzip-dev
  # what the program runs on beyond its libraries: Chinese glyphs and Qt's Chinese texts
  fonts-wqy-zenhei qt6-translations-l10n
)
DISPLAY_PACKAGES=(xvfb xauth)
TEST=(
  libgtest-dev libgmock-dev libbenchmark-dev
  libgeographiclib-dev
  xvfb xauth x11-utils poppler-utils locales
  python3-ezdxf python3-openpyxl
  # makes the untrusted certificate of the update tests' https server
  openssl
  # the office converter that lays out the written .odt as a PDF, for the page tests
  libreoffice-writer-nogui
  # the checks of what the Debian package installs
  desktop-file-utils libxml2-utils shared-mime-info lintian man-db
)

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(build display test)
PACKAGES=()
want_test=0
for g in "${groups[@]}"; do
  case $g in
    build) PACKAGES+=("${BUILD[@]}") ;;
    display) PACKAGES+=("${DISPLAY_PACKAGES[@]}") ;;
    test) PACKAGES+=("${BUILD[@]}" "${TEST[@]}"); want_test=1 ;;
    *) echo "setup: unknown group '$g' (build, display, test)" >&2; exit 2 ;;
  esac
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    [[ " ${missing[*]} " == *" $p "* ]] || missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ "$want_test" -eq 1 ] || exit 0

# A comma-decimal locale, so the tests can prove that numbers ignore the locale, and
# the Chinese one the Chinese manual page is read in.
generated=0
for loc in de_DE zh_CN; do
  if ! locale -a 2>/dev/null | grep -qi "^$loc\.utf-\?8$"; then
    $SUDO sed -i "s/^# *\($loc.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$loc.UTF-8 UTF-8" /etc/locale.gen || echo "$loc.UTF-8 UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    generated=1
  fi
done
[ "$generated" -eq 0 ] || $SUDO locale-gen >/dev/null
