#!/usr/bin/env bash
# CPU the screensaver costs on a 1280x1024 root window over one whole attract
# cycle at speed 1 (every effect once, in the menu's order), from the
# kernel's own accounting (utime + stime), for KALEIDRA, for the X server
# that puts its picture on the screen, and for both together. The cycle's
# length comes from the same cycle played headless, whose recording's delays
# add up to it.
# Runs under a private Xvfb; needs a built binary.
# Usage: bench/screensaver_cpu.sh [KALEIDRA_BINARY]   (default: the release build)
set -euo pipefail
KALEIDRA=$(realpath "${1:-$("$(dirname "$0")/../scripts/build.sh" release kaleidra)/kaleidra}")
source "$(dirname "$0")/../tests/hosts/window/x_session.sh"

"$KALEIDRA" --frontend headless --attract menu --seed 1 --record "$work/cycle.gif"
cycle_s=$(python3 - "$work/cycle.gif" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
flags = data[10]
i = 13 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
total = 0
def skip_blocks(i):
    while data[i]:
        i += data[i] + 1
    return i + 1
while data[i] != 0x3B:
    if data[i] == 0x21:
        if data[i + 1] == 0xF9:
            total += struct.unpack_from("<H", data, i + 4)[0]
        i = skip_blocks(i + 2)
    else:
        local = data[i + 9]
        i += 10 + (3 << ((local & 7) + 1) if local & 0x80 else 0)
        i = skip_blocks(i + 1)
print(total // 100 + 1)
PY
)
echo "one cycle in the menu's order: $cycle_s s at speed 1"

ticks_per_s=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
(exec env --default-signal=TERM "$KALEIDRA" -root --attract menu --seed 1 >"$work/out.log" 2>&1) &
app_pid=$!
app_before=$(cpu_ticks "$app_pid") xvfb_before=$(cpu_ticks "$xvfb_pid")
sleep "$cycle_s"
app_after=$(cpu_ticks "$app_pid") xvfb_after=$(cpu_ticks "$xvfb_pid")
kill -TERM "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
awk -v a=$((app_after - app_before)) -v x=$((xvfb_after - xvfb_before)) \
    -v hz="$ticks_per_s" -v s="$cycle_s" 'BEGIN {
        share = 100 / hz / s
        printf "screensaver, 1280x1024 root window, whole cycle: kaleidra %.2f%%, X server %.2f%%, together %.2f%% of one core", a * share, x * share, (a + x) * share
        printf " (%d + %d ticks of 1/%d s in %d s)\n", a, x, hz, s
    }'
