# Shared by the window tests: a private X server with a window manager, the
# real binary in a scratch folder, and helpers that poll with a bounded wait.
# Sourced; expects KALEIDRA to name the binary. Exits 77 (skipped) when no X
# server can be started here.

set -Eeuo pipefail
# A command that fails where none was expected ends the test: say which.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND (status $?)" >&2' ERR

# The system's D-Bus and GL driver libraries that SDL loads keep allocations
# to the end, which LeakSanitizer would report as the program's; address and
# undefined-behaviour checks stay on.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$(mktemp -d)
xvfb_pid="" wm_pid="" app_pid=""
cleanup() {
    for pid in $app_pid $wm_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

for tool in Xvfb twm xdotool import convert xwininfo; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

# Xvfb picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "SKIP: Xvfb did not start"; cat "$work/xvfb.log"; exit 77; }
export DISPLAY=":$(cat "$work/display")"

# twm gives windows a title bar; Alt+F4 asks the window under the pointer to
# close, the way a desktop's close button does.
cat >"$work/twmrc" <<'TWMRC'
RandomPlacement
UsePPosition "on"
DecorateTransients
NoGrabServer
TitleFont "fixed"
ResizeFont "fixed"
MenuFont "fixed"
IconFont "fixed"
IconManagerFont "fixed"
"F4" = m : all : f.delete
TWMRC
LANG=C twm -f "$work/twmrc" >"$work/twm.log" 2>&1 &
wm_pid=$!

# Waits up to $1 seconds for the command after it to succeed.
poll() {
    local limit=$1; shift
    local tries=$((limit * 10))
    for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
    return 1
}

start_kaleidra() {
    # A background job of a shell without job control starts with SIGINT
    # and SIGQUIT ignored, and the program keeps what it was given ignored;
    # the tests send those signals, so they come with their default action.
    (cd "$work" && exec env --default-signal=INT,QUIT,HUP,TERM "$KALEIDRA" --frontend window "$@" \
        >"$work/out.log" 2>&1) &
    app_pid=$!
    poll 10 window_id >/dev/null || { echo "FAIL: no KALEIDRA window"; cat "$work/out.log"; exit 1; }
    local id
    id=$(window_id)
    # A window just found may not be mapped yet; the pointer and the focus
    # are conveniences, and a refusal must not end the test without a word.
    xdotool mousemove --window "$id" 200 200 2>/dev/null || true
    xdotool windowfocus --sync "$id" 2>/dev/null || true
}

window_id() { xdotool search --name '^KALEIDRA' 2>/dev/null | head -1 | grep .; }

# Puts each keysym given on a key of its own in the server's keymap, on
# keycodes the keymap names but binds nothing to. xdotool types a keysym the
# keymap lacks by binding it to a spare key for that one event and binding
# it back at once; a client still busy when it hears of the first change
# fetches the map after the second, and the key types nothing.
bind_keysyms() {
    xkbcomp "$DISPLAY" "$work/keymap.xkb" 2>/dev/null || { echo "FAIL: cannot read the keymap"; exit 1; }
    local free lines="" keysym
    free=$(awk '/^ *<I[0-9]+> = [0-9]+;/ { gsub(/[<>]/, "", $1); named[$1] = 1 }
                /^ *key <I[0-9]+>/ { k = $2; gsub(/[<>]/, "", k); bound[k] = 1 }
                END { for (k in named) if (!(k in bound)) print k }' "$work/keymap.xkb" | sort -V)
    for keysym in "$@"; do
        local key
        key=$(printf '%s\n' "$free" | head -1)
        [ -n "$key" ] || { echo "FAIL: no free key for $keysym"; exit 1; }
        free=$(printf '%s\n' "$free" | tail -n +2)
        lines="$lines    key <$key> { [ $keysym ] };\n"
    done
    awk -v lines="$lines" '{ print } /^xkb_symbols / { printf "%s", lines }' \
        "$work/keymap.xkb" >"$work/keymap-bound.xkb"
    xkbcomp "$work/keymap-bound.xkb" "$DISPLAY" 2>/dev/null || { echo "FAIL: cannot load the keymap"; exit 1; }
}

# The window's inner area on the screen: X Y WIDTH HEIGHT.
client_area() {
    xwininfo -id "$(window_id)" |
        awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
             /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}'
}

# The colours in a part of the X screen, one "#RRGGBB count" a line.
screen_colours() {  # x y width height
    import -window root -crop "$3x$4+$1+$2" +repage "$work/part.png"
    convert "$work/part.png" -format %c histogram:info:- |
        sed -E 's/^ *([0-9]+):.*(#[0-9A-F]{6}).*/\2 \1/'
}

# Whether the window shows at least $2 pixels of colour $1.
window_shows() {  # colour min_count
    local count
    # shellcheck disable=SC2046
    count=$(screen_colours $(client_area) | awk -v c="$1" '$1 == c {print $2}')
    [ "${count:-0}" -ge "$2" ]
}

# Waits up to $1 seconds for the program to end; sets exit_status.
wait_exit() {
    local limit=$1
    poll "$limit" sh -c "! kill -0 $app_pid 2>/dev/null" || { echo "FAIL: still running"; exit 1; }
    exit_status=0
    wait "$app_pid" || exit_status=$?
    app_pid=""
}

# At the menu: 00 Enter y quits, with status 0.
quit_from_menu() {
    xdotool type --delay 30 00
    xdotool key Return
    xdotool type y
    wait_exit 10
    [ "$exit_status" = 0 ] || { echo "FAIL: status $exit_status"; cat "$work/out.log"; exit 1; }
}
