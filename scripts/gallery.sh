#!/usr/bin/env bash
# The gallery, made by the program itself: for the menu and every entry of the
# catalogue (`kaleidra --list-effects`), headless on VGA at the period pace, a
# 4:3 picture (docs/gallery/NAME.png) and a short recording of it being drawn
# (NAME.gif, its first seconds), then one contact sheet of them all,
# labelled by number and name (contact-sheet.png). Effects that return to
# the menu at once are caught on the time line just before they do.
# Usage: scripts/gallery.sh [KALEIDRA_BINARY [FOLDER]]   (default: the release
# build, and docs/gallery; kaleidra_gallery is taken from beside the binary)
set -euo pipefail
cd "$(dirname "$0")/.."
kaleidra=${1:-$(scripts/build.sh release kaleidra kaleidra_gallery)/kaleidra}
tool=$(dirname "$kaleidra")/kaleidra_gallery
out=${2:-docs/gallery}
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
mkdir -p "$out"

# A recording lasts this many seconds of the time line at most.
gif_s=4
sheet=()

# A - B seconds, as a key script's {wait} takes them.
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a - b }'; }

# NAME LABEL KEYS: the keys make the recording and the screenshot; the run
# ends once the script is used up (status 3, expected here).
shoot() {
    # A recording left by an earlier run must not pass for this one's.
    rm -f "$out/$1.gif"
    "$kaleidra" --frontend headless --adapter vga --speed 1 --seed 1 --clock 10:00:00 \
        --linger 20 --keys "$3" >/dev/null 2>&1 || true
    [ -s "$shots/$1.png" ] || { echo "gallery: no picture for $1" >&2; exit 1; }
    [ -s "$out/$1.gif" ] || { echo "gallery: no recording for $1" >&2; exit 1; }
    "$tool" wide "$shots/$1.png" "$out/$1.png"
    sheet+=("$shots/$1.png" "$2")
    echo "$out/$1.png $out/$1.gif"
}

# The menu as start-up draws it, blinking.
shoot menu "Menu" "{record $out/menu.gif}{wait 3}{stop}{idle}{shot $shots/menu.png}"
while IFS=$'\t' read -r number name _stoppable _end answer at text; do
    [ "$name" != - ] || continue
    keys="{idle}$number{Enter}"
    [ "$answer" = - ] || keys+="{idle}$answer{Enter}"
    # The recording starts a hundredth in, once the entry has set its mode,
    # so that it takes that mode's size.
    keys+="{wait 0.01}{record $out/$number-$name.gif}"
    if [ "$at" = key ]; then
        keys+="{wait $(minus "$gif_s" 0.01)}{stop}{idle}"
    else
        until=$(awk -v a="$at" -v g="$gif_s" 'BEGIN { print (a < g ? a : g) }')
        keys+="{wait $(minus "$until" 0.01)}{stop}{wait $(minus "$at" "$until")}"
    fi
    shoot "$number-$name" "$number $text" "$keys{shot $shots/$number-$name.png}"
done < <("$kaleidra" --list-effects)

"$tool" sheet "$out/contact-sheet.png" 5 "${sheet[@]}"
echo "$out/contact-sheet.png"
