#!/usr/bin/env bash
# Renders the menu and every entry of the catalogue (`kaleidra --list-effects`)
# headless on VGA into docs/gallery/*.png, at the period pace so that effects
# that return to the menu at once can be caught on the time line just before
# they do.
# Usage: scripts/gallery.sh [KALEIDRA_BINARY]   (default: the release build)
set -euo pipefail
cd "$(dirname "$0")/.."
kaleidra=${1:-$(scripts/build.sh release kaleidra)/kaleidra}
out=docs/gallery
mkdir -p "$out"

shoot() {  # NAME KEYS: the keys after the menu is up; the shot ends them.
    # The run ends once the script is used up (status 3, expected here).
    "$kaleidra" --frontend headless --adapter vga --speed 1 --seed 1 --clock 10:00:00 \
        --linger 20 --keys "{idle}$2{shot $out/$1.png}" >/dev/null 2>&1 || true
    [ -s "$out/$1.png" ] || { echo "gallery: no picture for $1" >&2; exit 1; }
    echo "$out/$1.png"
}

shoot menu ""
while IFS=$'\t' read -r number name _stoppable _end answer at _text; do
    [ "$name" != - ] || continue
    keys="$number{Enter}"
    [ "$answer" = - ] || keys+="{idle}$answer{Enter}"
    if [ "$at" = key ]; then keys+="{idle}"; else keys+="{wait $at}"; fi
    shoot "$number-$name" "$keys"
done < <("$kaleidra" --list-effects)
