#!/usr/bin/env bash
# Builds the Debian package as scripts/package.sh builds it (a plain Release build:
# the test build carries the sanitizers, whose run-time libraries a package must not
# depend on), unpacks it into a scratch root and checks what a user's system gets: the
# program and its library dependencies, the help pages, the example jobs, the desktop
# entry, the MIME type of ".qvt", the icons, the copyright file, the changelog, the
# English and Chinese manual pages, and what lintian says of it; then runs the unpacked
# program without a display, and as an installed program that must leave the user's
# home alone; last, as root, installs it twice over a changed installation in a
# throwaway view of the system.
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
# Debian's descriptions are English, and this one says that the interface is not.
description=$(dpkg-deb -f "$DEB" Description)
echo "Description: $description"
if LC_ALL=C grep -q '[^ -~]' <<<"$description"; then fail "the description is not plain English"; fi
grep -q 'Chinese' <<<"$(head -n 1 <<<"$description")" || fail "the synopsis does not say the interface is Chinese"
grep -q 'interface is in Chinese' <<<"$description" || fail "the description does not say the interface is Chinese"

# ---- the files -------------------------------------------------------------------
dpkg-deb -x "$DEB" "$ROOT"
# The unpacked program, without a display.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$ROOT/home" "$ROOT/usr/bin/quintar" "$@"; }
mkdir -p "$ROOT/home"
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
  usr/share/man/zh_CN/man1/quintar.1.gz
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
# The manual pages: English in man1, Chinese for a Chinese locale. Each formats
# without a warning under C and under zh_CN.UTF-8 (the Chinese one in UTF-8, which a C
# locale cannot show), names every option of --help, the exit statuses and the
# examples, and its first example runs as it stands.
quintar_help=$(run --help)
options=$(grep -oE -- '(^|[ ,，（(“])(--?[a-z][a-z-]*|--)' <<<"$quintar_help" | grep -oE -- '--?[a-z][a-z-]*|--' | sort -u)
grep -qx -- --compute <<<"$options" || fail "no options read from --help: $quintar_help"
# man prints a section from its heading to the next heading.
section() { awk -v h="$2" '$0 == h {on = 1; next} /^[^ ]/ {on = 0} on' "$1"; }
check_page() {  # page rendered name exit-heading example-heading
  local page=$1 txt=$2 name=$3 exits=$4 examples=$5
  [ "$(head -n 1 "$txt" | awk '{print $1}')" = 'QUINTAR(1)' ] || fail "$page: no title line"
  section "$txt" "$name" | grep -q '^ *quintar - ' || fail "$page: the name line"
  for option in $options; do
    grep -qE -- "(^|[ [|,])$option([] |,]|$)" "$txt" || fail "$page lacks the option $option"
  done
  for status in 0 1 2; do
    section "$txt" "$exits" | grep -qE "^ {7}$status( |$)" || fail "$page lacks the exit status $status"
  done
  # The two pages give the same examples.
  examples_of[$page]=$(section "$txt" "$examples" | grep -c '^ *quintar --compute ') || fail "$page has no example"
  # The first example, on the unpacked examples: the adjusted coordinates as CSV.
  local cmd
  cmd=$(section "$txt" "$examples" | sed -n '/^ *quintar --compute /{N;s/\\\n */ /;p;q}')
  cmd=${cmd//\/usr\/share\/doc/$ROOT/usr/share/doc}
  read -r -a argv <<<"$cmd"
  [ "${argv[0]}" = quintar ] || fail "$page: the first example is '$cmd'"
  run "${argv[@]:1}" >"$ROOT/example.csv" ||
    fail "$page: the first example failed: $cmd"
  grep -q '^GP02,3381307.205,512660.318,' "$ROOT/example.csv" || fail "$page: the first example wrote $(head -c 300 "$ROOT/example.csv")"
}
declare -A examples_of
for page in man1 zh_CN/man1; do
  zcat "$ROOT/usr/share/man/$page/quintar.1.gz" >"$ROOT/page.1"
  for locale in C zh_CN.UTF-8; do
    encoding=()
    [ "$page" = man1 ] || encoding=(-E UTF-8)
    warnings=$(LANG=$locale LC_ALL=$locale MANWIDTH=80 man --warnings "${encoding[@]}" -l "$ROOT/page.1" 2>&1 >"$ROOT/man.$locale.txt") ||
      fail "man could not format $page under $locale"
    [ -z "$warnings" ] || { echo "$warnings" >&2; fail "$page formats with warnings under $locale"; }
  done
  if [ "$page" = man1 ]; then
    if LC_ALL=C grep -q '[^ -~]' "$ROOT/page.1"; then fail "the English page is not plain ASCII"; fi
    check_page "$page" "$ROOT/man.C.txt" NAME 'EXIT STATUS' EXAMPLES
  else
    check_page "$page" "$ROOT/man.zh_CN.UTF-8.txt" 名称 退出状态 示例
  fi
done
[ "${examples_of[man1]}" = "${examples_of[zh_CN/man1]}" ] ||
  fail "the English page has ${examples_of[man1]} examples, the Chinese one ${examples_of[zh_CN/man1]}"
# man picks the page by the locale (through MANPATH: -M would look in no language's folder).
[ "$(MANPATH="$ROOT/usr/share/man" LANG=C LC_ALL=C man -w quintar)" = "$ROOT/usr/share/man/man1/quintar.1.gz" ] ||
  fail "man under C does not find the English page"
[ "$(MANPATH="$ROOT/usr/share/man" LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 man -w quintar)" = "$ROOT/usr/share/man/zh_CN/man1/quintar.1.gz" ] ||
  fail "man under zh_CN.UTF-8 does not find the Chinese page"

# ---- lintian ---------------------------------------------------------------------
# No error, warning or note.
# lintian keeps a cache in TMPDIR: the scratch root takes it away.
TMPDIR="$ROOT" lintian --tag-display-limit 0 --display-info "$DEB" >"$ROOT/lintian.txt" 2>&1 || true
cat "$ROOT/lintian.txt"
unexpected=$(grep -E '^[EWI]: ' "$ROOT/lintian.txt" || true)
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

# ---- installed again over a changed installation -----------------------------------
# The install line installs the package just built every time: over the same version
# with a changed program, dpkg --verify is clean after it. Run as root in a mount
# namespace whose /usr, /var and /etc are overlays on a scratch tmpfs: the system
# itself never sees the install.
if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null; then
  mkdir -p "$ROOT/overlay"
  cat >"$ROOT/reinstall.sh" <<'EOS'
set -euo pipefail
scratch=$1 deb=$2 src=$3
mount -t tmpfs tmpfs "$scratch"
for d in usr var etc; do
  mkdir -p "$scratch/$d.up" "$scratch/$d.work"
  mount -t overlay overlay -o "lowerdir=/$d,upperdir=$scratch/$d.up,workdir=$scratch/$d.work" "/$d"
done
bash "$src/scripts/install.sh" "$deb" >"$scratch/first.log" 2>&1 || { cat "$scratch/first.log"; exit 1; }
# dpkg --verify reports on standard output; its status says nothing of what it found.
[ -z "$(dpkg --verify quintar)" ] || { echo "dpkg --verify after the first install: $(dpkg --verify quintar)"; exit 1; }
# An installed program changed since, and one of its pages gone.
printf 'x' >>/usr/bin/quintar
rm /usr/share/man/zh_CN/man1/quintar.1.gz
[ -n "$(dpkg --verify quintar)" ] || { echo "dpkg --verify did not see the change"; exit 1; }
bash "$src/scripts/install.sh" "$deb" >"$scratch/again.log" 2>&1 || { cat "$scratch/again.log"; exit 1; }
if grep -q 'already the newest version' "$scratch/again.log"; then cat "$scratch/again.log"; exit 1; fi
changed=$(dpkg --verify quintar)
[ -z "$changed" ] || { echo "dpkg --verify after installing again: $changed"; exit 1; }
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/quintar | cmp -s - /usr/bin/quintar ||
  { echo "the installed program is not the package's"; exit 1; }
EOS
  out=$(unshare --mount --propagation private bash "$ROOT/reinstall.sh" "$ROOT/overlay" "$DEB" "$SRC" 2>&1) ||
    fail "installing over a changed installation: $out"
  echo "installed again over a changed installation: dpkg --verify clean"
else
  echo "SKIP: installing again needs root and unshare"
fi

echo "package test: all checks passed"
