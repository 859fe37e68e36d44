#!/usr/bin/env bash
# A key script plays in the window on the real clock: it opens the galaxy,
# saves a screenshot while it draws, and quits; the screenshot shows the
# galaxy's colours and the run ends with status 0.
KALEIDRA=${1:?usage: window_script_test.sh KALEIDRA_BINARY}
source "$(dirname "$0")/x_session.sh"

start_kaleidra --keys '{idle}12{Enter}{wait 1}{shot galaxy.png}{idle}00{Enter}y'
wait_exit 20
[ "$exit_status" = 0 ] || { echo "FAIL: status $exit_status"; cat "$work/out.log"; exit 1; }
[ -s "$work/galaxy.png" ] || { echo "FAIL: no screenshot"; cat "$work/out.log"; exit 1; }
histogram=$(convert "$work/galaxy.png" -format %c histogram:info:-)
colours=$(grep -c '#' <<<"$histogram" || true)
cyan=$(grep -c '#00AAAA' <<<"$histogram" || true)
[ "$colours" -le 4 ] && [ "$cyan" = 1 ] || { echo "FAIL: not the galaxy's colours"; echo "$histogram"; exit 1; }
echo "script played: galaxy shot, quit with status 0"
