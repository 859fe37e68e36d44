#!/usr/bin/env bash
# The window under a window manager without full screen (twm): it cannot be
# made smaller than 640x480, F12 names the file saved in the title bar for a
# moment, Alt+Enter covers the whole screen with the picture fitted to it and
# gives the window back; destroyed or cut off by another client, the program
# ends with status 0 as a close does.
KALEIDRA=${1:?usage: window_manage_test.sh KALEIDRA_BINARY}
source "$(dirname "$0")/x_session.sh"

start_kaleidra
poll 10 window_shows '#AAAAAA' 5000 || { echo "FAIL: no menu"; exit 1; }
id=$(window_id)

xdotool windowsize "$id" 300 200
at_least_minimum() { read -r _ _ w h < <(client_area); [ "$w" -ge 640 ] && [ "$h" -ge 480 ]; }
poll 10 at_least_minimum || { echo "FAIL: smaller than 640x480: $(client_area)"; exit 1; }
echo "kept at least 640x480: $(client_area)"

xdotool key F12
names_file() { xdotool getwindowname "$id" | grep -q '^KALEIDRA - saved kaleidra-.*\.png$'; }
poll 5 names_file || { echo "FAIL: title $(xdotool getwindowname "$id")"; exit 1; }
saved=$(xdotool getwindowname "$id" | sed 's/.*saved //')
[ -s "$work/$saved" ] || { echo "FAIL: $saved not written"; ls "$work"; exit 1; }
poll 10 sh -c "[ \"\$(xdotool getwindowname $id)\" = KALEIDRA ]" || { echo "FAIL: the note stays"; exit 1; }
echo "F12 named $saved in the title bar, then the title came back"

xdotool key alt+Return
covers_screen() { [ "$(client_area)" = "0 0 1280 1024" ]; }
poll 10 covers_screen || { echo "FAIL: full screen is $(client_area)"; exit 1; }
# 1280x960 of picture, letterboxed: black above, the menu's grey in it.
poll 10 window_shows '#AAAAAA' 20000 || { echo "FAIL: the picture did not grow"; exit 1; }
above=$(screen_colours 0 0 1280 30)
[ "$(wc -l <<<"$above")" = 1 ] && grep -q '^#000000' <<<"$above" ||
    { echo "FAIL: not letterboxed: $above"; exit 1; }
echo "Alt+Enter covered the screen with the picture fitted"
xdotool key alt+Return
# The window may have stood at the screen's left edge before, so only its
# size tells that it is no longer full screen.
windowed() { ! covers_screen; }
poll 10 windowed || { echo "FAIL: still full screen: $(client_area)"; exit 1; }
poll 10 window_shows '#AAAAAA' 5000 || { echo "FAIL: no menu after full screen"; exit 1; }
echo "Alt+Enter again gave the window back: $(client_area)"

# xdotool windowclose destroys the window; windowkill cuts the connection.
for way in windowclose windowkill; do
    [ -n "$app_pid" ] || start_kaleidra
    poll 10 window_shows '#AAAAAA' 5000 || { echo "FAIL: no menu"; exit 1; }
    xdotool "$way" "$(window_id)"
    wait_exit 10
    [ "$exit_status" = 0 ] || { echo "FAIL: $way: status $exit_status"; cat "$work/out.log"; exit 1; }
    echo "$way: ended with status 0"
done
