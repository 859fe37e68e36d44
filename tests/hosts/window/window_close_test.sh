#!/usr/bin/env bash
# Closing the window from the window manager ends the program with status 0.
KALEIDRA=${1:?usage: window_close_test.sh KALEIDRA_BINARY}
source "$(dirname "$0")/x_session.sh"

start_kaleidra
poll 10 window_shows '#AAAAAA' 5000 || { echo "FAIL: no menu"; exit 1; }
xdotool key alt+F4
wait_exit 10
[ "$exit_status" = 0 ] || { echo "FAIL: status $exit_status"; cat "$work/out.log"; exit 1; }
echo "closed with status 0"
