#!/usr/bin/env bash
# Runs the whole catalogue headless at full speed, every entry on VGA with a
# fixed seed and key script, and prints the wall time; PROFILE=1 also writes
# a callgrind profile (catalogue.callgrind) and prints its top functions.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKALEIDRA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target kaleidra >/dev/null

keys=""
for n in 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 23; do
  answer=""
  case $n in 06) answer="12{Enter}" ;; 21) answer="100{Enter}" ;; 23) answer="250{Enter}" ;; esac
  case $n in
    13 | 15 | 16 | 18) finish="{wait 10} {wait 1}" ;;  # run until a key: give them ten seconds
    09 | 10 | 11 | 12 | 22) finish="" ;;               # back at the menu by themselves
    *) finish="{idle} " ;;                               # wait for a key at the end
  esac
  keys="$keys{idle}$n{Enter}$answer$finish"
done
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
