#!/usr/bin/env bash
# Dead keys and Compose type in the window what the locale's Compose file
# makes of them, whether libX11 keeps its parse in a cache (a user) or the
# window gives it the smaller table of what can be typed (root): an e with
# a dead acute, nothing for an ogonek the code page lacks (its keys still
# swallowed), and Multi_key sequences.
KALEIDRA=${1:?usage: window_compose_test.sh KALEIDRA_BINARY}
source "$(dirname "$0")/x_session.sh"

locale -a 2>/dev/null | grep -qix 'C.utf-\?8' || { echo "SKIP: no C.UTF-8 locale"; exit 77; }
export LANG=C.UTF-8 HOME="$work/home"
unset LC_ALL LC_CTYPE XDG_CACHE_HOME XCOMPOSEFILE XCOMPOSECACHE
mkdir -p "$HOME"

bind_keysyms dead_acute dead_ogonek Multi_key
start_kaleidra --text-dump "$work/screen.txt"
poll 10 window_shows '#AAAAAA' 5000 || { echo "FAIL: no menu text"; exit 1; }
# The entry reads as 0, so Enter asks "Are you sure?" and y quits.
xdotool key dead_acute e dead_ogonek a x Multi_key apostrophe a Return y
wait_exit 10
[ "$exit_status" = 0 ] || { echo "FAIL: status $exit_status"; cat "$work/out.log"; exit 1; }
entry=$(sed -n 23p "$work/screen.txt")
expected='Enter number of effect(00 to quit):éxá'
[ "${entry%"${entry##*[! ]}"}" = "$expected" ] ||
    { echo "FAIL: typed '$entry', expected '$expected'"; exit 1; }
echo "dead keys and Compose typed: $expected"
