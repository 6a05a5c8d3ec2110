#!/usr/bin/env bash
# Builds the Debian package as scripts/package.sh builds it (a plain Release build:
# the test build carries the sanitizers, whose run-time libraries a package must not
# depend on), unpacks it into a scratch root and checks what a user's system gets: the
# program and its library dependencies, the help pages, the example jobs, the desktop
# entry, the MIME type of ".qvt", the icons, the copyright file, the changelog and the
# manual page, and what lintian says of it; then runs the unpacked program without a
# display, and as an installed program that must leave the user's home alone.
#   package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
SRC=$1
BUILD=$2
ROOT=$(mktemp -d)
trap 'rm -rf "$ROOT"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The sanitizer options of the test run are not this build's business.
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

export QUINTAR_PACKAGE_JOBS=${QUINTAR_PACKAGE_JOBS:-$(( $(nproc) / 2 ))}
DEB=$(bash "$SRC/scripts/package.sh" "$BUILD" | tail -n 1)
echo "package: $(basename "$DEB")"

# ---- control: the dependencies are those of the linked libraries ------------------
depends=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $depends"
for lib in libqt6widgets6 libqt6printsupport6 libqt6network6 libqt6gui6 libqt6core6 libxlsxwriter libzip4 libc6 libstdc++6; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib"
done
if grep -Eq 'libasan|libubsan' <<<"$depends"; then fail "Depends names a sanitizer library"; fi
[ "$(dpkg-deb -f "$DEB" Package)" = quintar ] || fail "package name"
[ "$(dpkg-deb -f "$DEB" Version)" = 5.2 ] || fail "version $(dpkg-deb -f "$DEB" Version)"

# ---- the files -------------------------------------------------------------------
dpkg-deb -x "$DEB" "$ROOT"
expect=(
  usr/bin/quintar
  usr/share/applications/quintar.desktop
  usr/share/mime/packages/quintar-qvt.xml
  usr/share/icons/hicolor/48x48/apps/quintar.png
  usr/share/icons/hicolor/128x128/apps/quintar.png
  usr/share/icons/hicolor/scalable/apps/quintar.svg
  usr/share/doc/quintar/help/4500.html
  usr/share/doc/quintar/help/help.css
  usr/share/doc/quintar/copyright
  usr/share/doc/quintar/changelog.gz
  usr/share/man/man1/quintar.1.gz
)
for f in "${expect[@]}"; do [ -f "$ROOT/$f" ] || fail "missing /$f"; done
[ -x "$ROOT/usr/bin/quintar" ] || fail "/usr/bin/quintar is not executable"
for page in "$SRC"/res/help/*.html "$SRC"/res/help/img/*; do
  rel=${page#"$SRC"/res/help/}
  cmp -s "$page" "$ROOT/usr/share/doc/quintar/help/$rel" || fail "help page $rel differs or is missing"
done
for job in "$SRC"/examples/*.qvt; do
  cmp -s "$job" "$ROOT/usr/share/doc/quintar/examples/$(basename "$job")" || fail "example $(basename "$job")"
done
for size in 48 128; do
  file -b "$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/quintar.png" | grep -q "PNG image data, $size x $size" ||
    fail "icon ${size}x${size} is not a ${size} px PNG"
done
# Nothing outside /usr, no leftovers of the build.
if dpkg-deb -c "$DEB" | awk '{print $6}' | grep -Ev '^\./(usr/?.*)?$|^\./$'; then fail "files outside /usr"; fi

# ---- Debian's documents ------------------------------------------------------------
doc="$ROOT/usr/share/doc/quintar"
head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not in the machine-readable format"
for field in '^Upstream-Name: Quintar$' '^Files: \*$' '^Copyright: .*Norvale软件' '^License: '; do
  grep -q "$field" "$doc/copyright" || fail "copyright lacks $field"
done
gzip -t "$doc/changelog.gz" || fail "changelog.gz is not gzip"
zcat "$doc/changelog.gz" >"$ROOT/changelog"
[ "$(dpkg-parsechangelog -l "$ROOT/changelog" -S Version)" = "$(dpkg-deb -f "$DEB" Version)" ] ||
  fail "the changelog's version is not the package's"
[ "$(dpkg-parsechangelog -l "$ROOT/changelog" -S Source)" = quintar ] || fail "the changelog's package name"
# The manual page: formats without a warning and names every option of --help, the
# exit statuses and an example.
zcat "$ROOT/usr/share/man/man1/quintar.1.gz" >"$ROOT/quintar.1"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$ROOT/quintar.1" 2>&1 >"$ROOT/man.txt") ||
  fail "man could not format the page"
[ -z "$warnings" ] || { echo "$warnings" >&2; fail "the manual page formats with warnings"; }
for option in $(env -u DISPLAY QT_QPA_PLATFORM=offscreen "$ROOT/usr/bin/quintar" --help | grep -o -- '--[a-z-]*' | sort -u); do
  grep -q -- "$option" "$ROOT/man.txt" || fail "the manual page lacks $option"
done
for section in 名称 用法 选项 退出状态 示例; do grep -q "^$section" "$ROOT/man.txt" || fail "the manual page lacks $section"; done
grep -q 'quintar --compute .*network.qvt' "$ROOT/man.txt" || fail "the manual page has no example"

# ---- lintian ---------------------------------------------------------------------
# No error, warning or note but its two description checks, which count words by the
# blanks between them and so take a Chinese description for a single word.
# lintian keeps a cache in TMPDIR: the scratch root takes it away.
TMPDIR="$ROOT" lintian --tag-display-limit 0 --display-info "$DEB" >"$ROOT/lintian.txt" 2>&1 || true
cat "$ROOT/lintian.txt"
allowed='^E: quintar: (description-too-short|description-synopsis-is-duplicated) '
unexpected=$(grep -E '^[EWI]: ' "$ROOT/lintian.txt" | grep -Ev "$allowed" || true)
[ -z "$unexpected" ] || fail "lintian: $unexpected"
for tag in no-copyright-file no-changelog no-manual-page hardening-no-bindnow hardening-no-fortify-functions binary-has-unneeded-section; do
  if grep -q "$tag" "$ROOT/lintian.txt"; then fail "lintian still says $tag"; fi
done

# ---- desktop entry ---------------------------------------------------------------
entry="$ROOT/usr/share/applications/quintar.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate"
grep -q '^Exec=quintar %f$' "$entry" || fail "Exec"
grep -q '^Icon=quintar$' "$entry" || fail "Icon"
grep -q '^MimeType=application/x-quintar-qvt;$' "$entry" || fail "MimeType"
grep -q '^Name=.*[^ -~]' "$entry" || fail "Name is not Chinese"
grep -q '^Comment=.*[^ -~]' "$entry" || fail "Comment is not Chinese"

# ---- MIME type: well-formed, accepted by the MIME database, glob and magic --------
xmllint --noout "$ROOT/usr/share/mime/packages/quintar-qvt.xml" || fail "xmllint"
XDG_DATA_HOME="$ROOT/usr/share" XDG_DATA_DIRS="$ROOT/usr/share" update-mime-database "$ROOT/usr/share/mime" 2>"$ROOT/mime.err" || fail "update-mime-database"
[ ! -s "$ROOT/mime.err" ] || { cat "$ROOT/mime.err" >&2; fail "update-mime-database warned"; }
grep -q 'application/x-quintar-qvt:\*\.qvt' "$ROOT/usr/share/mime/globs2" || fail "glob *.qvt"
header=$(head -c 15 "$SRC/examples/network.qvt")  # "Quintar计算文件" in GBK
grep -aqF "$header" "$ROOT/usr/share/mime/magic" || fail "magic lacks the GBK header line"

# ---- the unpacked program runs without a display ---------------------------------
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$ROOT/home" "$ROOT/usr/bin/quintar" "$@"; }
mkdir -p "$ROOT/home"
version=$(run --version) || fail "--version"
[ "$version" = "Quintar5.2版" ] || fail "--version said '$version'"
table=$(run --compute "$ROOT/usr/share/doc/quintar/examples/network.qvt" --table 平差成果表 --format csv --output -) ||
  fail "--compute on an installed example"
grep -q '^GP02,3381307.205,512660.318,' <<<"$table" || fail "the adjusted table: $table"

# ---- the installed program leaves the home alone ---------------------------------
# Its entry and MIME type lie on XDG_DATA_DIRS and run it: a start writes no
# association into an empty home (and, with nothing to ask, shows no question that
# would keep it waiting).
home="$ROOT/installed-home"
mkdir -p "$home"
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" QT_QPA_PLATFORM=offscreen \
  XDG_DATA_DIRS="$ROOT/usr/share" PATH="$ROOT/usr/bin:$PATH" timeout 8 "$ROOT/usr/bin/quintar" >/dev/null 2>&1 || true
written=$(cd "$home" && find . -path ./.config/Norvale软件 -prune -o -type f -print | grep -E 'applications|mime|icons' || true)
[ -z "$written" ] || fail "the installed program wrote into the home: $written"

echo "package test: all checks passed"
