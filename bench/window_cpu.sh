#!/usr/bin/env bash
# CPU the window host uses over 10 s, from the kernel's own accounting
# (utime + stime of the process): (a) waiting at the menu, (b) during effect
# 13's colour sweep. Runs under a private Xvfb with twm; needs a built binary.
# Usage: bench/window_cpu.sh [KALEIDRA_BINARY]   (default: the release build)
set -euo pipefail
KALEIDRA=$(realpath "${1:-$("$(dirname "$0")/../scripts/build.sh" release kaleidra)/kaleidra}")
source "$(dirname "$0")/../tests/window/x_session.sh"

ticks_per_s=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
# Prints the share of one core used over the next $1 seconds.
measure() {
    local before after
    before=$(cpu_ticks)
    sleep "$1"
    after=$(cpu_ticks)
    awk -v t=$((after - before)) -v hz="$ticks_per_s" -v s="$1" \
        'BEGIN { printf "%.2f%% of one core (%d ticks of 1/%d s in %d s)\n", 100 * t / hz / s, t, hz, s }'
}

start_kaleidra
poll 10 window_shows '#AAAAAA' 5000 || { echo "no menu"; exit 1; }
read -r _ _ w h < <(client_area)
echo "window ${w}x${h} on a 1280x1024 screen"
sleep 2  # settle after start-up
printf 'menu:         '; measure 10

xdotool type --delay 30 13
xdotool key Return
poll 10 window_shows '#00AAAA' 1000 || { echo "no sweep"; exit 1; }
sleep 2
printf 'sweep (13):   '; measure 10
