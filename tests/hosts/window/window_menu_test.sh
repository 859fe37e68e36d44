#!/usr/bin/env bash
# The window as a user meets it: the menu under a title bar, an effect typed
# through real X key events, then Quit.
KALEIDRA=${1:?usage: window_menu_test.sh KALEIDRA_BINARY}
source "$(dirname "$0")/x_session.sh"

start_kaleidra

# The menu: light grey text and the grey title row on black.
poll 10 window_shows '#AAAAAA' 5000 || { echo "FAIL: no menu text"; exit 1; }
read -r x y w h < <(client_area)
# The title bar is the window manager's frame above the window: it carries
# the title, so it holds more than one colour.
title_colours=$(screen_colours "$x" $((y - 16)) "$w" 14 | wc -l)
[ "$title_colours" -ge 2 ] || { echo "FAIL: no title bar above the window"; exit 1; }
echo "menu shown at ${w}x${h}+${x}+${y}, title bar with $title_colours colours"

# 12 Enter: the galaxy, in CGA palette 1's cyan and magenta.
xdotool type --delay 30 12
xdotool key Return
poll 15 window_shows '#00AAAA' 2000 || { echo "FAIL: no cyan galaxy"; exit 1; }
poll 15 window_shows '#AA00AA' 2000 || { echo "FAIL: no magenta galaxy"; exit 1; }
echo "galaxy shown"

# Back at the menu once drawn; 00 Enter y quits with status 0.
poll 15 window_shows '#AAAAAA' 5000 || { echo "FAIL: no menu after the galaxy"; exit 1; }
quit_from_menu
echo "quit with status 0"
