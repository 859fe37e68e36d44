#!/usr/bin/env bash
# The screensaver as a desktop runs it: drawn into an existing window named
# by --window-id (which stays its owner's), and as a hack of the screensaver
# framework's daemon, which starts it on the root window when it blanks the
# screen and ends it when it unblanks.
KALEIDRA=${1:?usage: screensaver_test.sh KALEIDRA_BINARY}
source "$(dirname "$0")/x_session.sh"
for tool in xev xscreensaver xscreensaver-command; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

# How many of the adapter's sixteen colours a part of the screen shows.
palette_colours() {  # x y width height
    screen_colours "$@" | awk '
        BEGIN { split("000000 0000AA 00AA00 00AAAA AA0000 AA00AA AA5500 AAAAAA 555555 5555FF 55FF55 55FFFF FF5555 FF55FF FFFF55 FFFFFF", c, " ")
                for (i in c) want["#" c[i]] = 1 }
        ($1 in want) && $2 >= 200 { n++ } END { print n + 0 }'
}
shows_menu_and_more() { [ "$(palette_colours "$@")" -ge "$min_colours" ]; }

# --window-id: another client's window, 800x500; the menu's grey in its
# middle 4:3, and no window of our own.
xev -geometry 800x500+10+10 >"$work/xev.log" 2>&1 &
xev_pid=$!
poll 10 grep -q 'Outer window is' "$work/xev.log" || { echo "FAIL: no xev window"; exit 1; }
id=$(sed -n 's/^Outer window is \(0x[0-9a-f]*\).*/\1/p' "$work/xev.log" | head -1)
(exec env --default-signal=TERM "$KALEIDRA" --window-id "$id" --attract menu --seed 1 \
    >"$work/out.log" 2>&1) &
app_pid=$!
read -r x y < <(xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')
# 800x500 holds a 4:3 picture of 666x500 from x 67.
min_colours=3
poll 15 shows_menu_and_more $((x + 67)) "$y" 666 500 || {
    echo "FAIL: nothing drawn into window $id"; cat "$work/out.log"; exit 1; }
# xev keeps a small window of its own at the top left: the right-hand bar.
[ "$(screen_colours $((x + 740)) "$y" 60 500 | awk '{print $1}')" = "#000000" ] ||
    { echo "FAIL: the picture is not centred at 4:3 in window $id"; exit 1; }
! window_id >/dev/null || { echo "FAIL: --window-id opened a window of its own"; exit 1; }
kill -TERM "$app_pid"
wait_exit 10
xwininfo -id "$id" >/dev/null 2>&1 || { echo "FAIL: the program took window $id with it"; exit 1; }
kill "$xev_pid"
echo "drew into window $id, 4:3 and centred, and left it standing"

# The daemon runs hacks only as a user, never as root.
run_as=()
if [ "$(id -u)" = 0 ]; then
    command -v runuser >/dev/null || { echo "SKIP: no runuser to leave root"; exit 77; }
    run_as=(runuser -u nobody --)
    chmod 755 "$work"
    # A build in a private folder (a clone in mktemp -d, say) is out of that
    # user's reach: the daemon runs a copy, with the modules beside it.
    if ! "${run_as[@]}" test -x "$KALEIDRA"; then
        mkdir -m 755 "$work/bin"
        for file in "$KALEIDRA" "$(dirname "$KALEIDRA")"/kaleidra-*.so; do
            if [ -e "$file" ]; then cp "$file" "$work/bin/"; fi
        done
        KALEIDRA="$work/bin/$(basename "$KALEIDRA")"
    fi
fi
home="$work/home"
mkdir -p "$home"
chmod 777 "$home"
cat >"$home/.xscreensaver" <<SETTINGS
timeout: 0:30:00
lock: False
fade: False
unfade: False
splash: False
mode: one
selected: 0
programs: $KALEIDRA --root --seed 2
SETTINGS
chmod 644 "$home/.xscreensaver"
saver() { "${run_as[@]}" env HOME="$home" DISPLAY="$DISPLAY" "$@"; }
saver xscreensaver -no-splash >"$work/xscreensaver.log" 2>&1 &
daemon_pid=$!
trap 'kill "$daemon_pid" 2>/dev/null || true; cleanup' EXIT
poll 10 saver xscreensaver-command -time >/dev/null 2>&1 ||
    { echo "FAIL: the daemon did not start"; cat "$work/xscreensaver.log"; exit 1; }
saver xscreensaver-command -activate >/dev/null
hack() { pgrep -f -- "^$KALEIDRA --root" | head -1 | grep .; }
poll 10 hack >/dev/null || { echo "FAIL: the daemon started no hack"; cat "$work/xscreensaver.log"; exit 1; }
# The menu first, then an effect's colours over the whole screen.
min_colours=5
poll 30 shows_menu_and_more 0 32 1280 960 ||
    { echo "FAIL: no effect on the blanked screen"; cat "$work/xscreensaver.log"; exit 1; }
hack_pid=$(hack)
echo "the daemon's hack (pid $hack_pid) shows $(palette_colours 0 32 1280 960) of the colours"
saver xscreensaver-command -deactivate >/dev/null
poll 10 sh -c "! kill -0 $hack_pid 2>/dev/null" || { echo "FAIL: the hack outlived the unblanking"; exit 1; }
echo "unblanking ended the hack"
