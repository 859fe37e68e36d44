#!/usr/bin/env bash
# CPU the program costs to start: `--version`, a headless run that quits at
# once, and the headless catalogue (bench/catalogue.sh's script), each run
# 200 times (the catalogue 20) by every binary given, taking turns, three
# rounds; milliseconds of CPU (user + system) per run, from the kernel's
# accounting of the children. Give the release build, the same program
# configured headless-only and a statically linked headless-only build to
# read the ratios.
# Usage: bench/start_up.sh BINARY...
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: bench/start_up.sh BINARY..." >&2; exit 2; }
binaries=()
for binary in "$@"; do binaries+=("$(realpath "$binary")"); done
set -- "${binaries[@]}"
keys=""
while IFS=$'\t' read -r number _name _stoppable end answer _at _text; do
    case $number in 00 | 98 | 99) continue ;; esac
    [ "$answer" = - ] && answer="" || answer="$answer{Enter}"
    case $end in
        run) finish="{wait 10} {wait 1}" ;;
        menu) finish="" ;;
        *) finish="{idle} " ;;
    esac
    keys="$keys{idle}$number{Enter}$answer$finish"
done < <("$1" --list-effects)
keys="$keys{idle}00{Enter}y"
cd "$(mktemp -d)"
# Milliseconds of CPU per run of "$@", $1 times.
cpu_ms() {
    local times=$1; shift
    TIMEFORMAT='%3U %3S'
    local spent
    spent=$({ time for ((i = 0; i < times; ++i)); do "$@" >/dev/null 2>&1 || true; done; } 2>&1)
    awk -v t="$spent" -v n="$times" 'BEGIN { split(t, p, " "); printf "%.3f", (p[1] + p[2]) * 1000 / n }'
}
for round in 1 2 3; do
    for binary in "$@"; do
        printf 'round %d %-40s --version %6s ms  quit %6s ms  catalogue %6s ms\n' "$round" "$binary" \
            "$(cpu_ms 200 "$binary" --version)" \
            "$(cpu_ms 200 "$binary" --frontend headless --keys '00{Enter}y')" \
            "$(cpu_ms 20 "$binary" --frontend headless --adapter vga --speed max --seed 7 \
                --clock 10:00:00 --keys "$keys")"
    done
done
