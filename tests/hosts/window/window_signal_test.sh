#!/usr/bin/env bash
# A signal ends a window run through its normal end: each of SIGTERM, SIGINT
# and SIGHUP, while the menu waits for a key and while an effect draws,
# writes the screenshot and the text dump asked for and ends with 128 + the
# signal's number.
KALEIDRA=${1:?usage: window_signal_test.sh KALEIDRA_BINARY}
source "$(dirname "$0")/x_session.sh"

for signal in TERM:15 INT:2 HUP:1; do
    name=${signal%:*} number=${signal#*:}
    for moment in menu galaxy; do
        rm -f "$work/end.png" "$work/end.txt"
        if [ "$moment" = menu ]; then
            start_kaleidra --screenshot end.png --text-dump end.txt
            poll 10 window_shows '#AAAAAA' 5000 || { echo "FAIL: no menu"; exit 1; }
        else
            # The galaxy takes seconds at the period pace: the signal comes
            # while it draws.
            start_kaleidra --keys '{idle}12{Enter}' --screenshot end.png --text-dump end.txt
            poll 10 window_shows '#00AAAA' 50 || { echo "FAIL: no galaxy"; exit 1; }
        fi
        kill -"$name" "$app_pid"
        wait_exit 10
        [ "$exit_status" = $((128 + number)) ] ||
            { echo "FAIL: SIG$name at the $moment: status $exit_status"; cat "$work/out.log"; exit 1; }
        [ -s "$work/end.png" ] && [ -s "$work/end.txt" ] ||
            { echo "FAIL: SIG$name at the $moment: outputs missing"; cat "$work/out.log"; exit 1; }
        if [ "$moment" = menu ]; then
            grep -q "MAIN MENU" "$work/end.txt" || { echo "FAIL: the dump is not the menu"; exit 1; }
        else
            colours=$(convert "$work/end.png" -format %c histogram:info:-)
            grep -q '#00AAAA' <<<"$colours" || { echo "FAIL: the shot is not the galaxy"; exit 1; }
        fi
        echo "SIG$name at the $moment: status $exit_status, outputs written"
    done
done
