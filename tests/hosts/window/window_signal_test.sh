#!/usr/bin/env bash
# A signal ends a window run through its normal end: each of SIGTERM, SIGINT
# and SIGHUP, while the menu waits for a key and while an effect draws,
# writes the screenshot and the text dump asked for and ends with 128 + the
# signal's number. Every other signal whose default ends the process does
# the same during a Shift+F12 recording: the recording is saved whole and
# no temporary file is left.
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

for signal in QUIT:3 USR1:10 USR2:12 ALRM:14 PIPE:13 XFSZ:25 VTALRM:26 RTMIN:34; do
    name=${signal%:*} number=${signal#*:}
    rm -f "$work"/kaleidra-*.gif
    # The signals come with their default action, whatever the runner ignores.
    (cd "$work" && exec env --default-signal "$KALEIDRA" --frontend window >"$work/out.log" 2>&1) &
    app_pid=$!
    poll 10 window_id >/dev/null || { echo "FAIL: no KALEIDRA window"; exit 1; }
    poll 10 window_shows '#AAAAAA' 5000 || { echo "FAIL: no menu"; exit 1; }
    xdotool windowfocus --sync "$(window_id)" 2>/dev/null || true
    xdotool key shift+F12
    poll 5 grep -q 'recording kaleidra-.*\.gif' "$work/out.log" ||
        { echo "FAIL: SIG$name: no recording started"; cat "$work/out.log"; exit 1; }
    kill -"$name" "$app_pid"
    wait_exit 10
    [ "$exit_status" = $((128 + number)) ] ||
        { echo "FAIL: SIG$name while recording: status $exit_status"; cat "$work/out.log"; exit 1; }
    gif=$(find "$work" -maxdepth 1 -name "kaleidra-*.gif" | head -1)
    [ -n "$gif" ] && [ "$(head -c 6 "$gif")" = GIF89a ] && [ "$(tail -c 1 "$gif")" = ";" ] ||
        { echo "FAIL: SIG$name while recording: no whole recording"; ls "$work"; exit 1; }
    ! ls "$work" | grep -q '\.tmp\.' ||
        { echo "FAIL: SIG$name while recording: a temporary file was left"; ls "$work"; exit 1; }
    echo "SIG$name while recording: status $exit_status, recording saved whole"
done
