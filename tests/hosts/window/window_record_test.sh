#!/usr/bin/env bash
# Shift+F12 in the window records what it shows: pressed at the menu, again
# once the galaxy is on the screen, it leaves a GIF named like the F12
# screenshots, 4:3, that ends on the galaxy's colours; the title bar says
# it records while it does; keys the window keeps never reach the program.
KALEIDRA=${1:?usage: window_record_test.sh KALEIDRA_BINARY}
source "$(dirname "$0")/x_session.sh"
command -v identify >/dev/null || { echo "SKIP: identify is not installed"; exit 77; }

start_kaleidra
poll 10 window_shows '#AAAAAA' 5000 || { echo "FAIL: no menu"; exit 1; }
xdotool key shift+F12
poll 5 grep -q 'recording kaleidra-.*\.gif' "$work/out.log" ||
    { echo "FAIL: no recording started"; cat "$work/out.log"; exit 1; }
title() { xdotool getwindowname "$(window_id)"; }
poll 5 eval '[[ "$(title)" == *"recording (Shift+F12 ends it)" ]]' ||
    { echo "FAIL: the title does not say it records: $(title)"; exit 1; }

xdotool type --delay 30 12
xdotool key Return
poll 15 window_shows '#00AAAA' 2000 || { echo "FAIL: no galaxy"; exit 1; }
xdotool key shift+F12
poll 5 grep -q 'recording saved as kaleidra-[0-9]*-[0-9]*\.gif' "$work/out.log" ||
    { echo "FAIL: the recording was not saved"; cat "$work/out.log"; exit 1; }
gif=$(sed -n 's/.*recording saved as \(kaleidra-.*\.gif\)$/\1/p' "$work/out.log")
poll 5 eval '[ "$(title)" = "KALEIDRA - saved $gif" ]' ||
    { echo "FAIL: the title does not say it saved: $(title)"; exit 1; }
[ -s "$work/$gif" ] || { echo "FAIL: no file $gif"; ls "$work"; exit 1; }
ls "$work" | grep -q '\.tmp\.' && { echo "FAIL: a temporary file was left"; ls "$work"; exit 1; }

frames=$(identify "$work/$gif" | wc -l)
size=$(identify -format '%Wx%H\n' "$work/$gif" | head -1)
[ "$frames" -ge 2 ] && [ "$size" = 720x540 ] ||
    { echo "FAIL: $frames frames of $size"; exit 1; }
last=$(convert "$work/$gif" -coalesce -delete 0--2 -format %c histogram:info:-)
grep -q '#00AAAA' <<<"$last" || { echo "FAIL: the last frame is not the galaxy"; echo "$last"; exit 1; }

# Back at the menu: the program saw no key of Shift+F12's.
poll 15 window_shows '#AAAAAA' 5000 || { echo "FAIL: no menu after the galaxy"; exit 1; }
quit_from_menu
echo "recorded $frames frames of $size into $gif"
