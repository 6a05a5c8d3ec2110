#!/usr/bin/env bash
# Builds the Debian package from a plain Release build of the program (the test build
# carries the sanitizers, whose run-time libraries a package must not depend on),
# unpacks it into a scratch root and checks what a user's system gets: the program
# and its library dependencies, the help pages, the example jobs, the desktop entry,
# the MIME type of ".qvt" and the icons; then runs the unpacked program without a display.
#   package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
SRC=$1
BUILD=$2
ROOT=$(mktemp -d)
trap 'rm -rf "$ROOT"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The sanitizer options of the test run are not this build's business.
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
jobs=${QUINTAR_PACKAGE_JOBS:-$(( $(nproc) / 2 ))}; [ "$jobs" -ge 1 ] || jobs=1
cmake -S "$SRC" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQUINTAR_SANITIZE=OFF -DQUINTAR_TESTS=OFF \
  -DQUINTAR_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$BUILD" -j"$jobs" --target quintar >/dev/null
(cd "$BUILD" && rm -f quintar_*.deb && cpack -G DEB >/dev/null)
DEB=$(ls "$BUILD"/quintar_*.deb)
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

echo "package test: all checks passed"
