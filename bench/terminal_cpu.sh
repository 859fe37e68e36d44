#!/usr/bin/env bash
# CPU the terminal front end costs, from the kernel's own accounting
# (utime + stime), for KALEIDRA and for the tmux server that takes its
# output, in a private tmux at 80x25 and at 200x60, in block symbols:
# (a) over 10 s of effect 13's colour sweep, (b) while the galaxy (12) draws,
# with how long it took from Enter to the menu.
# Then, where xterm, Xvfb and chafa are installed, the same two effects in a
# real `xterm -ti vt340` at 80x25 (sixel) under a private X server: the
# program and xterm together, against chafa playing a recording of the same
# effect in the same xterm.
# Usage: bench/terminal_cpu.sh [KALEIDRA_BINARY]   (default: the release build)
# Environment: SIZES ("80x25 200x60"), COLORTERM passed on (default truecolor),
# XTERM=0 leaves the xterm part out.
set -euo pipefail
KALEIDRA=$(realpath "${1:-$("$(dirname "$0")/../scripts/build.sh" release kaleidra)/kaleidra}")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }

work=$(mktemp -d)
socket="kaleidra-bench-$$"
xvfb_pid= xterm_pid=
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    [ -n "$xterm_pid" ] && kill "$xterm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

ticks_per_s=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
now_s() { date +%s.%N; }
# Waits up to 20 s for a file to appear.
wait_file() {
    for _ in $(seq 2000); do [ -e "$1" ] && return 0; sleep 0.01; done
    echo "timed out waiting for $1" >&2
    return 1
}
# share TICKS SECONDS: the share of one core, in percent.
share() { awk -v t="$1" -v s="$2" -v hz="$ticks_per_s" 'BEGIN {printf "%.1f%%", 100 * t / hz / s}'; }

# run SIZE KEYS: starts KALEIDRA in a fresh tmux session of that size.
run() {
    local columns=${1%x*} rows=${1#*x}
    tmux -L "$socket" kill-server 2>/dev/null || true
    rm -f "$work"/*.txt "$work/pid"
    cat >"$work/run.sh" <<EOF
cd "$work"
echo \$\$ > pid
exec env COLORTERM=${COLORTERM-truecolor} "$KALEIDRA" --frontend terminal --seed 7 --keys '$2'
EOF
    tmux -L "$socket" -f /dev/null start-server \; set -g status off \; \
        new-session -d -x "$columns" -y "$rows" "sh $work/run.sh"
    wait_file "$work/pid"
    app_pid=$(cat "$work/pid")
    server_pid=$(tmux -L "$socket" display -p '#{pid}')
}

for size in ${SIZES:-80x25 200x60}; do
    run "$size" '{idle}{text menu.txt}13{Enter}'
    wait_file "$work/menu.txt"
    sleep 2  # the sweep under way
    app_before=$(cpu_ticks "$app_pid") server_before=$(cpu_ticks "$server_pid")
    sleep 10
    app=$(($(cpu_ticks "$app_pid") - app_before))
    server=$(($(cpu_ticks "$server_pid") - server_before))
    echo "$size sweep (13), 10 s: kaleidra $(share $app 10), tmux $(share $server 10)," \
        "together $(share $((app + server)) 10)"

    run "$size" '{idle}{text start.txt}12{Enter}{idle}{text end.txt}'
    wait_file "$work/start.txt"
    app_before=$(cpu_ticks "$app_pid") server_before=$(cpu_ticks "$server_pid")
    wait_file "$work/end.txt"
    app=$(($(cpu_ticks "$app_pid") - app_before))
    server=$(($(cpu_ticks "$server_pid") - server_before))
    duration=$(echo "$(stat -c %.9Y "$work/end.txt") - $(stat -c %.9Y "$work/start.txt")" | bc)
    echo "$size galaxy (12), $(printf %.2f "$duration") s: kaleidra $(share $app "$duration")," \
        "tmux $(share $server "$duration"), together $(share $((app + server)) "$duration")"
done

# --- xterm, sixel ---------------------------------------------------------
if [ "${XTERM:-1}" = 0 ] || ! command -v xterm >/dev/null || ! command -v Xvfb >/dev/null ||
    ! command -v chafa >/dev/null; then
    echo "xterm part left out (needs xterm, Xvfb and chafa)"
    exit 0
fi
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
wait_file "$work/display"
for _ in $(seq 500); do [ -s "$work/display" ] && break; sleep 0.01; done
export DISPLAY=":$(cat "$work/display")"

# in_xterm NAME COMMAND...: runs the command in an 80x25 xterm -ti vt340;
# its pid lands in $work/NAME.pid, xterm's in xterm_pid.
in_xterm() {
    local name=$1
    shift
    rm -f "$work/$name.pid"
    printf 'echo $$ > %q\nexec' "$work/$name.pid" >"$work/$name.sh"
    printf ' %q' "$@" >>"$work/$name.sh"
    xterm -ti vt340 -geometry 80x25 -e sh "$work/$name.sh" &
    xterm_pid=$!
    wait_file "$work/$name.pid"
    run_pid=$(cat "$work/$name.pid")
}
# measure SECONDS LABEL: CPU of the run and of xterm over that many seconds.
measure() {
    local app_before server_before app server
    app_before=$(cpu_ticks "$run_pid") server_before=$(cpu_ticks "$xterm_pid")
    sleep "$1"
    app=$(($(cpu_ticks "$run_pid") - app_before))
    server=$(($(cpu_ticks "$xterm_pid") - server_before))
    echo "xterm 80x25 $2, $1 s: program $(share $app "$1"), xterm $(share $server "$1")," \
        "together $(share $((app + server)) "$1")"
    kill "$run_pid" 2>/dev/null || true
    wait "$xterm_pid" 2>/dev/null || true
}

"$KALEIDRA" --frontend headless --speed 1 --seed 7 --keys '{idle}13{Enter}{wait 14}{Esc}' \
    --record "$work/sweep.gif" >/dev/null 2>&1 || true
"$KALEIDRA" --frontend headless --speed 1 --seed 7 --keys '{idle}12{Enter}{idle}{wait 1}{Esc}' \
    --record "$work/galaxy.gif" >/dev/null 2>&1 || true

in_xterm kaleidra env COLORTERM=truecolor "$KALEIDRA" --frontend terminal --graphics sixel \
    --seed 7 --keys '{idle}13{Enter}'
sleep 3
measure 10 "sweep (13), kaleidra sixel"
in_xterm chafa chafa -f sixels --duration 14 "$work/sweep.gif"
sleep 3
measure 10 "sweep (13), chafa playing its recording"
in_xterm kaleidra env COLORTERM=truecolor "$KALEIDRA" --frontend terminal --graphics sixel \
    --seed 7 --keys '{wait 1}12{Enter}'
sleep 1
measure 3 "galaxy (12), kaleidra sixel"
in_xterm chafa chafa -f sixels --duration 5 "$work/galaxy.gif"
sleep 1
measure 3 "galaxy (12), chafa playing its recording"
