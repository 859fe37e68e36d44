#!/usr/bin/env bash
# Attract mode in the window: it plays by itself until a click, then waits
# at the menu for the user, whose keys then reach the program.
KALEIDRA=${1:?usage: window_attract_test.sh KALEIDRA_BINARY}
source "$(dirname "$0")/x_session.sh"

start_kaleidra --attract menu --seed 1
# The menu, then the typed number, then the spiral's white lines alone.
poll 10 window_shows '#AAAAAA' 5000 || { echo "FAIL: no menu"; exit 1; }
spiral_only() { ! window_shows '#AAAAAA' 500 && window_shows '#FFFFFF' 2000; }
poll 15 spiral_only || { echo "FAIL: attract mode did not start the spiral"; exit 1; }
echo "attract mode typed 01 and the spiral draws"

read -r x y w h < <(client_area)
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
# The spiral ends (it draws for about 13 s), then the menu, and it stays.
poll 30 window_shows '#AAAAAA' 5000 || { echo "FAIL: no menu after the click"; exit 1; }
sleep 5
window_shows '#AAAAAA' 5000 || { echo "FAIL: attract mode went on after the click"; exit 1; }
echo "the click left the program at its menu"
quit_from_menu
echo "the user's 00 y quit with status 0"
