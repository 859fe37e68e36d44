#!/usr/bin/env bash
# Builds the Debian package with scripts/package.sh and checks it as Debian's
# tools and a user see it: lintian (no error, no warning), the file list, the
# control fields, the desktop entry and the AppStream metadata through their
# validators and read back, the manual page rendered, the icons opened, and
# the packaged program run. Every problem is listed before it fails.
#
#   tests/package/check_package.sh [--build-dir DIR]
#
# Exit status: 0 when all is well, 1 on a problem, 77 when Debian's checkers
# are not installed (scripts/setup.sh --tests installs them; CTest: skipped).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/package"
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build="$2"; shift 2 ;;
    *) echo "check_package.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
for tool in lintian desktop-file-validate appstreamcli man identify compare rsvg-convert; do
  command -v "$tool" >/dev/null ||
    { echo "check_package.sh: $tool is missing (scripts/setup.sh --tests); skipped" >&2; exit 77; }
done

deb="$("$root/scripts/package.sh" --build-dir "$build")"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
app_id="$(sed -n 's/^KALEIDRA_APP_ID:STRING=//p' "$build/CMakeCache.txt")"
unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
share="$unpacked/usr/share"

problems=0
problem() {
  echo "PROBLEM: $*"
  problems=$((problems + 1))
}
# expect DESCRIPTION ACTUAL WANTED: the two must be equal.
expect() {
  [ "$2" = "$3" ] || problem "$1: got \"$2\", want \"$3\""
}

echo "== $deb"
echo "== lintian"
lintian --display-info --fail-on error,warning "$deb" 2>&1 |
  { grep -v 'running with root privileges' || true; } || problem "lintian reports an error or a warning"

echo "== files (dpkg -c)"
dpkg-deb -c "$deb"
listed="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)"
modules="./usr/lib/$(gcc -print-multiarch)/kaleidra"
wanted="$(sort <<EOF
./usr/games/kaleidra
./usr/libexec/xscreensaver/kaleidra
$modules/kaleidra-terminal.so
$modules/kaleidra-window.so
./usr/share/applications/kaleidra.desktop
./usr/share/doc/kaleidra/changelog.gz
./usr/share/doc/kaleidra/copyright
./usr/share/icons/hicolor/128x128/apps/kaleidra.png
./usr/share/icons/hicolor/256x256/apps/kaleidra.png
./usr/share/icons/hicolor/48x48/apps/kaleidra.png
./usr/share/icons/hicolor/scalable/apps/kaleidra.svg
./usr/share/man/man6/kaleidra.6.gz
./usr/share/metainfo/$app_id.metainfo.xml
./usr/share/xscreensaver/config/kaleidra.xml
EOF
)"
[ "$listed" = "$wanted" ] ||
  problem "the package holds other files than it should:$(diff <(echo "$wanted") <(echo "$listed") | grep '^[<>]' | sed 's/^/ /' | tr '\n' ';')"

echo "== control fields"
dpkg-deb -f "$deb" Package Version Section Architecture Depends
expect "package version" "$(dpkg-deb -f "$deb" Version)" "$version"
expect "section" "$(dpkg-deb -f "$deb" Section)" "games"
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libc6 libsdl2-2.0-0 libchafa0 libpng16-16 libx11-6; do
  [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] ||
    problem "Depends lacks $library: $depends"
done

echo "== the packaged program"
binary="$unpacked/usr/games/kaleidra"
reported="$("$binary" --version)"
echo "$reported"
[[ "$reported" == "kaleidra $version" || "$reported" == "kaleidra $version (git "* ]] ||
  problem "--version says \"$reported\", not version $version"
"$binary" --frontend headless --keys '{idle}00{Enter}y' || problem "a headless run ended with status $?"
# The front ends' libraries are loaded only when one opens, from its module.
! ldd "$binary" | grep -E 'libSDL2|libchafa|libX11' || problem "the program loads a front end's libraries at start"
opened="$("$binary" --frontend terminal </dev/null 2>&1 || true)"
[[ "$opened" == *"not a terminal"* ]] || problem "the packaged terminal module did not open: $opened"
"$binary" --help >"$unpacked/usage.txt" || problem "--help ended with status $?"

echo "== screensaver hack"
# The framework runs the hack by its name from its program folder, with the
# settings file's command line, and reads the settings file by that name.
hack="$unpacked/usr/libexec/xscreensaver/kaleidra"
expect "the hack" "$(readlink "$hack")" "../../games/kaleidra"
[ -x "$hack" ] || problem "the hack does not lead to the program"
settings="$share/xscreensaver/config/kaleidra.xml"
if command -v xmllint >/dev/null; then
  xmllint --noout "$settings" || problem "the settings file is not well-formed XML"
fi
grep -q '<screensaver name="kaleidra"' "$settings" || problem "the settings file names another hack"
command_line="$(sed -n 's|.*<command arg="\([^"]*\)"/>.*|\1|p' "$settings")"
expect "the settings file's command" "$command_line" "--root"
# Every choice it offers is a command line the program takes.
while read -r arguments; do
  # shellcheck disable=SC2086
  "$binary" $arguments --frontend headless --speed max --help >/dev/null ||
    problem "the program refuses the settings file's \"$arguments\""
done < <(sed -n 's|.*arg-set="\([^"]*\)".*|\1|p; s|.*arg="\([^"]*\)%".*|\1 2|p' "$settings")
grep -q '<_description>' "$settings" || problem "the settings file has no description"

echo "== desktop entry"
desktop="$share/applications/kaleidra.desktop"
validation="$(desktop-file-validate "$desktop" 2>&1)" || problem "desktop-file-validate failed"
[ -z "$validation" ] || problem "desktop-file-validate says: $validation"
field() { sed -n "s/^$1=//p" "$desktop"; }
for name in Type Name Exec Icon Terminal Categories; do echo "$name=$(field "$name")"; done
expect "desktop Type" "$(field Type)" "Application"
expect "desktop Exec" "$(field Exec)" "kaleidra --frontend window"
expect "desktop Icon" "$(field Icon)" "kaleidra"
expect "desktop Terminal" "$(field Terminal)" "false"
[[ ";$(field Categories)" == *";Game;"* ]] || problem "desktop Categories lack Game: $(field Categories)"

echo "== AppStream metadata"
metainfo="$share/metainfo/$app_id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || problem "appstreamcli validate failed"
grep -q "<id>$app_id</id>" "$metainfo" || problem "the metadata's id is not $app_id"
grep -q '<launchable type="desktop-id">kaleidra.desktop</launchable>' "$metainfo" ||
  problem "the metadata does not launch kaleidra.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || problem "the metadata's release is not $version"
grep -q '<screenshot type="default">' "$metainfo" || problem "the metadata has no default screenshot"
# Each screenshot names a picture of the gallery.
while read -r picture; do
  [ -f "$root/docs/gallery/$picture" ] || problem "screenshot $picture is not in docs/gallery"
done < <(sed -n 's|.*<image>.*/\([^/<]*\)</image>.*|\1|p' "$metainfo")

echo "== changelog"
changelog_top="$(zcat "$share/doc/kaleidra/changelog.gz" | head -n 1)"
echo "$changelog_top"
[[ "$changelog_top" == "kaleidra ($version) "* ]] || problem "the changelog's first entry is not $version"

echo "== manual page"
page="$share/man/man6/kaleidra.6.gz"
rendered="$unpacked/kaleidra.6.txt"
warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >"$rendered")" ||
  problem "man -l failed"
[ -z "$warnings" ] || problem "man -l warns: $warnings"
head -n 12 "$rendered"
echo "..."
tail -n 1 "$rendered"
for section in SYNOPSIS DESCRIPTION OPTIONS "KEY SCRIPTS" "EXIT STATUS" FILES EXAMPLES; do
  grep -q "^$section" "$rendered" || problem "the manual page has no $section section"
done
tail -n 1 "$rendered" | grep -q "kaleidra $version" || problem "the manual page does not name version $version"
# Every option the program knows is documented.
for option in $(grep -o -- '--[a-z][a-z-]*' "$unpacked/usage.txt" | sort -u); do
  grep -q -- "$option" "$rendered" || problem "the manual page does not document $option"
done

echo "== icons"
icons="$share/icons/hicolor"
for size in 48 128 256; do
  icon="$icons/${size}x${size}/apps/kaleidra.png"
  # Size, then the alpha of a corner (the background, cleared) and of the middle.
  seen="$(convert "$icon" -format '%wx%h %[fx:p{0,0}.a] %[fx:p{w/2,h/2}.a]' info:)"
  echo "$size: $seen"
  expect "icon ${size}x${size}: size, corner alpha, middle alpha" "$seen" "${size}x${size} 0 1"
done
# The scalable icon shows the same picture as the largest PNG.
rsvg-convert -w 256 -h 256 "$icons/scalable/apps/kaleidra.svg" -o "$unpacked/svg-256.png" ||
  problem "the SVG icon does not render"
difference="$(compare -metric RMSE "$unpacked/svg-256.png" "$icons/256x256/apps/kaleidra.png" null: 2>&1 |
  sed 's/.*(\(.*\))/\1/')" || true
echo "SVG against the 256 PNG: RMSE $difference"
awk -v d="$difference" 'BEGIN { exit !(d != "" && d < 0.15) }' ||
  problem "the SVG icon differs from the PNG icon (RMSE $difference)"

if [ "$problems" -gt 0 ]; then
  echo "package check: $problems problems"
  exit 1
fi
echo "package check: all well"
