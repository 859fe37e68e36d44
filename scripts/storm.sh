#!/usr/bin/env bash
# Key storms at length: builds the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs the key-storm test over many seeds,
# split into shards that run side by side. A failing run prints its seed, its
# script and the command that replays it with the real binary.
#
#   scripts/storm.sh [--runs N] [--first-seed S] [--shards K]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs=10000
first=1
shards=$(( $(nproc 2>/dev/null || echo 2) / 2 ))
[ "$shards" -ge 1 ] || shards=1
build=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --first-seed) first="$2"; shift 2 ;;
    --shards) shards="$2"; shift 2 ;;
    -h|--help) sed -n '2,7p' "$0"; exit 0 ;;
    *) echo "storm.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

jobs=$(nproc 2>/dev/null || echo 2)
build=$("$root/scripts/build.sh" sanitize kaleidra_tests kaleidra)

per=$(( (runs + shards - 1) / shards ))
pids=()
for (( shard = 0; shard < shards; shard++ )); do
  start=$(( first + shard * per ))
  count=$(( runs - shard * per < per ? runs - shard * per : per ))
  [ "$count" -gt 0 ] || break
  KALEIDRA_STORM_FIRST_SEED=$start KALEIDRA_STORM_RUNS=$count \
    "$build/tests/kaleidra_tests" --gtest_filter='KeyStorm.*' >"$build/storm-$shard.log" 2>&1 &
  pids+=($!)
done

status=0
for shard in "${!pids[@]}"; do
  if ! wait "${pids[$shard]}"; then
    status=1
    echo "shard $shard FAILED (log: $build/storm-$shard.log)"
    grep -E -A3 'Failure|storm seed|ERROR' "$build/storm-$shard.log" | head -40
  fi
  grep '^key storm:' "$build/storm-$shard.log" || true
done
exit $status
