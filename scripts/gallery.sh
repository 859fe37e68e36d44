#!/usr/bin/env bash
# Renders the menu, the help and every effect headless on VGA into
# docs/gallery/*.png, at the period pace so that effects that return to the
# menu at once can be caught on the time line just before they do.
# Usage: scripts/gallery.sh [KALEIDRA_BINARY]   (default build/release/kaleidra)
set -euo pipefail
cd "$(dirname "$0")/.."
kaleidra=${1:-build/release/kaleidra}
out=docs/gallery
mkdir -p "$out"

# name, then the keys after the menu is up; each ends with the shot.
shots=(
    "menu|"
    "help|98{Enter}{idle}"
    "01-spiral|01{Enter}{idle}"
    "02-random-bitmap|02{Enter}{idle}"
    "03-hexagon-spiral|03{Enter}{idle}"
    "04-triangle-spiral|04{Enter}{idle}"
    "05-12-sided-spiral|05{Enter}{idle}"
    "06-user-defined-spiral|06{Enter}{idle}7{Enter}{idle}"
    "07-1000-lines|07{Enter}{idle}"
    "08-2000-lines|08{Enter}{idle}"
    "09-1000-circles|09{Enter}{wait 1.75}"
    "10-2000-circles|10{Enter}{wait 3.5}"
    "11-5000-circles|11{Enter}{wait 8}"
    "12-galaxy|12{Enter}{wait 2}"
    "13-cga-colour-1|13{Enter}{wait 4}"
    "14-cga-colour-2|14{Enter}{wait 4}"
    "15-ega-colour|15{Enter}{wait 4}"
    "16-vga-colour|16{Enter}{wait 4}"
    "17-weird-random-bitmap|17{Enter}{idle}"
    "18-checkerboard|18{Enter}{idle}"
    "19-menu-discoloration-foreground|19{Enter}{wait 4}"
    "20-total-menu-discoloration|20{Enter}{wait 4}"
    "21-explosion|21{Enter}{idle}100{Enter}{idle}"
    "22-swirl|22{Enter}{wait 10.9}"
)
for entry in "${shots[@]}"; do
    name=${entry%%|*}
    keys=${entry#*|}
    # The run ends once the script is used up (status 3, expected here).
    "$kaleidra" --frontend headless --adapter vga --speed 1 --seed 1 --clock 10:00:00 \
        --linger 20 --keys "{idle}${keys}{shot $out/$name.png}" >/dev/null 2>&1 || true
    [ -s "$out/$name.png" ] || { echo "gallery: no picture for $name" >&2; exit 1; }
    echo "$out/$name.png"
done
