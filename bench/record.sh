#!/usr/bin/env bash
# What recording costs. CPU: whole effects at --speed max in the window (under
# a private Xvfb, as bench/window_cpu.sh), the same run with and without
# --record, taking turns, the median of several runs each, from the kernel's
# accounting of the process (user + system); then the same headless and at
# the period pace, for scale. Size: the gallery's recordings against
# `gifsicle -O3` of the same files (Debian's gifsicle, used here only).
# Usage: bench/record.sh [KALEIDRA_BINARY]   (default: the release build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build=$("$root/scripts/build.sh" release kaleidra kaleidra_gallery)
KALEIDRA=$(realpath "${1:-$build/kaleidra}")
if [ "${HEADLESS_ONLY:-0}" = 1 ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
else
    command -v gifsicle >/dev/null || { echo "bench/record.sh needs gifsicle (apt-get install gifsicle)"; exit 1; }
    source "$root/tests/hosts/window/x_session.sh"
fi
runs=${RUNS:-7}

# The CPU seconds of one run: user + system of the process and its children.
cpu_of() {
    local TIMEFORMAT='%U %S'
    { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{printf "%.3f\n", $1 + $2}'
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# FRONT-END SPEED NAME KEYS: the median CPU without and with a recording.
compare() {
    local frontend=$1 speed=$2 name=$3 keys=$4 plain=() recorded=()
    for _ in $(seq "$runs"); do
        plain+=("$(cd "$work" && cpu_of "$KALEIDRA" --frontend "$frontend" --speed "$speed" \
            --seed 1 --clock 10:00:00 --linger 30 --keys "$keys")")
        recorded+=("$(cd "$work" && cpu_of "$KALEIDRA" --frontend "$frontend" --speed "$speed" \
            --seed 1 --clock 10:00:00 --linger 30 --record "$work/r.gif" --keys "$keys")")
    done
    local a b frames
    a=$(printf '%s\n' "${plain[@]}" | median)
    b=$(printf '%s\n' "${recorded[@]}" | median)
    frames=$(gifsicle --info "$work/r.gif" | grep -c '^  + image')
    awk -v f="$frontend" -v s="$speed" -v n="$name" -v a="$a" -v b="$b" -v k="$frames" \
        'BEGIN { printf "| %s | %s | %s | %.3f | %.3f | %+.0f%% | %d |\n", f, s, n, a, b, 100 * (b - a) / a, k }'
}

effects=(
    "22 swirl:{idle}22{Enter}{idle}00{Enter}y"
    "07 1000 lines:{idle}07{Enter}{idle}x{idle}00{Enter}y"
    "12 galaxy:{idle}12{Enter}{idle}00{Enter}y"
    "02 random bitmap:{idle}02{Enter}{idle}x{idle}00{Enter}y"
)
# The target's figure: headless at --speed max, ms of CPU per run, taking
# turns, the median of each.
headless_ratios() {
    python3 - "$KALEIDRA" "$work" "${ROUNDS:-3}" "${RUNS_HEADLESS:-20}" "$@" <<'PY'
import os, statistics, subprocess, sys
binary, work, rounds, runs, effects = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5:]
def cpu_ms(args):
    with open(os.devnull, "wb") as null:
        child = subprocess.Popen(args, stdout=null, stderr=null, cwd=work)
        _, status, usage = os.wait4(child.pid, 0)
    if status != 0: sys.exit("run failed: " + " ".join(args))
    return 1000 * (usage.ru_utime + usage.ru_stime)
print("| effect | " + " | ".join(f"round {r + 1}: without, with (ratio)" for r in range(rounds)) + " |")
print("|---|" + "---|" * rounds)
for effect in effects:
    name, keys = effect.split(":", 1)
    base = [binary, "--frontend", "headless", "--speed", "max", "--seed", "1",
            "--clock", "10:00:00", "--linger", "30", "--keys", keys]
    cells = []
    for _ in range(rounds):
        without, recorded = [], []
        for _ in range(runs):
            without.append(cpu_ms(base))
            recorded.append(cpu_ms(base + ["--record", os.path.join(work, "r.gif")]))
        a, b = statistics.median(without), statistics.median(recorded)
        cells.append(f"{a:.2f}, {b:.2f} ({b / a:.2f})")
    print(f"| {name} | " + " | ".join(cells) + " |")
PY
}
if [ "${HEADLESS_ONLY:-0}" = 1 ]; then
    echo "Headless at --speed max, ms of CPU per run, median of ${RUNS_HEADLESS:-20} each way per round:"
    echo
    headless_ratios "${effects[@]:0:3}"
    exit 0
fi

echo "CPU seconds per run, median of $runs (without, with --record):"
echo
echo "| front end | speed | effect | without | with | cost | frames |"
echo "|---|---|---|---|---|---|---|"
for frontend_speed in "window max" "headless max" "window 1"; do
    read -r frontend speed <<<"$frontend_speed"
    for effect in "${effects[@]}"; do compare "$frontend" "$speed" "${effect%%:*}" "${effect#*:}"; done
done

echo
echo "Recordings of the gallery against gifsicle -O3 of the same files:"
echo
gallery="$work/gallery"
"$root/scripts/gallery.sh" "$KALEIDRA" "$gallery" >/dev/null
echo "| recording | ours | gifsicle -O3 | ours ÷ gifsicle |"
echo "|---|---|---|---|"
total=0 total_o3=0 worst=0
for gif in "$gallery"/*.gif; do
    gifsicle -O3 "$gif" -o "$work/o3.gif"
    ours=$(stat -c %s "$gif") theirs=$(stat -c %s "$work/o3.gif")
    total=$((total + ours)) total_o3=$((total_o3 + theirs))
    awk -v n="$(basename "$gif" .gif)" -v a="$ours" -v b="$theirs" \
        'BEGIN { printf "| %s | %d | %d | %.3f |\n", n, a, b, a / b }'
done
awk -v a="$total" -v b="$total_o3" 'BEGIN { printf "| all | %d | %d | %.3f |\n", a, b, a / b }'
