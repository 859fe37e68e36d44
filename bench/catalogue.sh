#!/usr/bin/env bash
# Runs the whole catalogue (`kaleidra --list-effects`) headless at full speed,
# every entry on VGA with a fixed seed, and prints the wall time; PROFILE=1
# also writes a callgrind profile (catalogue.callgrind) and prints its top
# functions.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build=${KALEIDRA_BUILD:-$("$root/scripts/build.sh" bench kaleidra)}

keys=""
while IFS=$'\t' read -r number _name _stoppable end answer _at _text; do
    case $number in 00 | 98 | 99) continue ;; esac
    [ "$answer" = - ] && answer="" || answer="$answer{Enter}"
    case $end in
        run) finish="{wait 10} {wait 1}" ;;  # runs until a key: give it ten seconds
        menu) finish="" ;;                   # back at the menu by itself
        *) finish="{idle} " ;;               # waits for a key at the end
    esac
    keys="$keys{idle}$number{Enter}$answer$finish"
done < <("$build/kaleidra" --list-effects)
keys="$keys{idle}00{Enter}y"
run=("$build/kaleidra" --frontend headless --adapter vga --speed max --seed 7 --clock 10:00:00 --keys "$keys")

start=$(date +%s.%N)
"${run[@]}"
end=$(date +%s.%N)
echo "catalogue: $(echo "$end - $start" | bc) s"
if [ "${PROFILE:-0}" = 1 ]; then
  valgrind --tool=callgrind --callgrind-out-file=catalogue.callgrind "${run[@]}" 2>/dev/null
  callgrind_annotate --inclusive=yes catalogue.callgrind | grep -E "Display::|presentIfChanged|PROGRAM" | head -20
fi
