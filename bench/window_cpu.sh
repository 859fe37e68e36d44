#!/usr/bin/env bash
# CPU the window host costs over 10 s, from the kernel's own accounting
# (utime + stime): (a) waiting at the menu, (b) during effect 13's colour
# sweep. Each figure is given for KALEIDRA, for the X server that puts its
# picture on the screen, and for both together, over the same interval.
# Runs under a private Xvfb with twm; needs a built binary.
# Usage: bench/window_cpu.sh [KALEIDRA_BINARY]   (default: the release build)
set -euo pipefail
KALEIDRA=$(realpath "${1:-$("$(dirname "$0")/../scripts/build.sh" release kaleidra)/kaleidra}")
source "$(dirname "$0")/../tests/hosts/window/x_session.sh"

ticks_per_s=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Prints the share of one core that KALEIDRA, the X server and both used
# over the next $1 seconds.
measure() {
    local app_before xvfb_before app_after xvfb_after
    app_before=$(cpu_ticks "$app_pid") xvfb_before=$(cpu_ticks "$xvfb_pid")
    sleep "$1"
    app_after=$(cpu_ticks "$app_pid") xvfb_after=$(cpu_ticks "$xvfb_pid")
    awk -v a=$((app_after - app_before)) -v x=$((xvfb_after - xvfb_before)) \
        -v hz="$ticks_per_s" -v s="$1" 'BEGIN {
            share = 100 / hz / s
            printf "kaleidra %.2f%%, X server %.2f%%, together %.2f%% of one core", a * share, x * share, (a + x) * share
            printf " (%d + %d ticks of 1/%d s in %d s)\n", a, x, hz, s
        }'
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
