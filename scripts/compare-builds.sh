#!/usr/bin/env bash
# Runs two builds of kaleidra through the same headless runs and says
# whether every output is the same, byte for byte: a check for a change
# that should change nothing the program shows (a restructuring, a faster
# path). Every entry on VGA, EGA and CGA with screenshots, text dumps and a
# recording at fixed moments, and the galaxy paced across midnight.
# Recordings count as the same when their frames are (ImageMagick).
#
#   scripts/compare-builds.sh OLD_KALEIDRA NEW_KALEIDRA
set -euo pipefail
old=${1:?usage: compare-builds.sh OLD_KALEIDRA NEW_KALEIDRA}
new=${2:?usage: compare-builds.sh OLD_KALEIDRA NEW_KALEIDRA}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run NAME ARGS...: both builds, each in a folder of its own, so that the
# key script's relative file names land there.
runs=0
run() {
    local name=$1
    shift
    for side in old new; do
        local bin=$old
        [ "$side" = new ] && bin=$new
        mkdir -p "$work/$side/$name"
        (cd "$work/$side/$name" && "$bin" --frontend headless "$@" >stdout 2>stderr;
         echo $? >status) || true
    done
    runs=$((runs + 1))
}

while IFS=$'\t' read -r number _name _stoppable _end answer _at _text; do
    keys="{idle}{shot menu.png}$number{Enter}"
    [ "$answer" = - ] || keys+="{idle}$answer{Enter}"
    keys+="{wait 0.3}{shot a.png}{text a.txt}{wait 2}{shot b.png}{text b.txt}"
    keys+="{idle}{shot c.png}{text c.txt}{Enter}{idle}{shot d.png}"
    for adapter in vga ega cga; do
        run "$adapter-$number" --adapter "$adapter" --speed 1 --seed 7 --clock 10:00:00 \
            --linger 15 --record run.gif --keys "$keys"
    done
done < <("$new" --list-effects)
run galaxy-midnight --speed 1 --seed 3 --clock 23:59:58 --record run.gif \
    --keys '{idle}12{Enter}{wait 1}{shot a.png}{wait 1}{shot b.png}{idle}{shot c.png}'

# A recording is compared by what it shows (each frame's pixels and delay),
# so that a change of coder that writes other bytes for the same frames
# passes; ImageMagick reads it.
if command -v convert >/dev/null; then
    find "$work" -name run.gif -print0 |
        xargs -0 -P "$(nproc)" -I{} sh -c 'convert "$1" -coalesce -format "%T %wx%h %#\n" \
            info: >"$1.frames" 2>&1 || echo "ImageMagick cannot read it" >>"$1.frames"
            rm "$1"' _ {}
fi

if diff -r "$work/old" "$work/new" >"$work/diff.txt"; then
    echo "compare-builds: $runs runs, every output the same"
else
    cat "$work/diff.txt" >&2
    echo "compare-builds: outputs differ (above)" >&2
    exit 1
fi
