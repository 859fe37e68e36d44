#!/usr/bin/env bash
# The menu's blinking title and its cursor turn about twice a second while
# the program waits for a key: both phases show within a few seconds, and
# each again after the window was made smaller and larger, which redraws it.
KALEIDRA=${1:?usage: window_blink_test.sh KALEIDRA_BINARY}
source "$(dirname "$0")/x_session.sh"

start_kaleidra
poll 10 window_shows '#AAAAAA' 5000 || { echo "FAIL: no menu"; exit 1; }

# The grey of the title row: its letters hide in the dark phase, so the
# lit phase has fewer grey pixels than the dark one.
title_grey() {
    read -r x y w h < <(client_area)
    screen_colours "$x" "$y" "$w" $((h / 25)) | awk '$1 == "#AAAAAA" {print $2}'
}
both_phases() {
    local seen="" grey
    for _ in $(seq 40); do
        grey=$(title_grey)
        case " $seen " in *" $grey "*) ;; *) seen="$seen $grey" ;; esac
        [ "$(wc -w <<<"$seen")" -ge 2 ] && return 0
        sleep 0.1
    done
    echo "FAIL: the title row shows one phase only ($seen grey pixels)"
    return 1
}

both_phases || exit 1
echo "the title blinks"
id=$(window_id)
xdotool windowsize "$id" 700 525
xdotool windowsize "$id" 1000 750
poll 10 sh -c "[ \"\$(xwininfo -id $id | awk '/Width:/{print \$NF}')\" = 1000 ]" ||
    { echo "FAIL: not resized"; exit 1; }
both_phases || exit 1
echo "the title blinks after a resize"
quit_from_menu
