#!/usr/bin/env bash
# CPU of the window from start to the menu and quit, KALEIDRA's and the X
# server's, from the kernel's accounting: a key script quits as soon as the
# menu waits. Runs under a private Xvfb with twm, where OpenGL can only
# rasterise in software. Three runs of each binary given, taking turns,
# after one start of each that is not counted: it reads the libraries from
# disk and writes the window's smaller Compose table and, for a user (not
# root), libX11's cache of it.
# Usage: bench/window_start.sh [KALEIDRA_BINARY...]   (default: the release build)
set -euo pipefail
binaries=("$@")
[ ${#binaries[@]} -gt 0 ] ||
    binaries=("$("$(dirname "$0")/../scripts/build.sh" release kaleidra)/kaleidra")
KALEIDRA=$(realpath "${binaries[0]}")
source "$(dirname "$0")/../tests/hosts/window/x_session.sh"

# The server's time on a CPU in nanoseconds: finer than the ticks of stat.
xvfb_ms() { awk '{print $1 / 1e6}' "/proc/$xvfb_pid/schedstat"; }
sleep 1  # the server and the window manager settle
for binary in "${binaries[@]}"; do
    "$binary" --frontend window --keys '{idle}00{Enter}y' >/dev/null 2>&1
done
TIMEFORMAT='%3U %3S'
for run in 1 2 3; do
    for binary in "${binaries[@]}"; do
        x_before=$(xvfb_ms)
        own=$({ time "$binary" --frontend window --keys '{idle}00{Enter}y' >/dev/null 2>&1; } 2>&1)
        sleep 0.5  # the server finishes with the closed window
        x_after=$(xvfb_ms)
        read -r user system <<<"$own"
        awk -v b="$binary" -v r="$run" -v u="$user" -v s="$system" -v x0="$x_before" -v x1="$x_after" 'BEGIN {
            k = (u + s) * 1000; x = x1 - x0
            printf "run %d %s: kaleidra %.0f ms, X server %.0f ms, together %.0f ms\n", r, b, k, x, k + x
        }'
    done
done
