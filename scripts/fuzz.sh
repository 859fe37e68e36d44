#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in a folder of their own, then runs
# every target (or the ones named) side by side for a bounded time on its
# seed corpus. New inputs go to a working corpus in the build folder; the
# seeds in fuzz/corpus/ stay as they are.
#
#   scripts/fuzz.sh [--seconds N] [--build-dir DIR] [TARGET...]
#
# Exit status: 0 when no target found anything, 1 on a finding or a failed
# build, 77 when this machine has no clang with libFuzzer (CTest: skipped).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=60
build="$root/build/fuzz"
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --build-dir) build="$2"; shift 2 ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(key_script parse_number line_editor print_text display program terminal_keys command_line recorder)

probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  >"$probe/probe.cpp"
if ! command -v clang++ >/dev/null ||
   ! clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
  echo "fuzz.sh: no clang++ with libFuzzer here (Debian: clang libclang-rt-dev); skipped" >&2
  exit 77
fi

jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
mkdir -p "$build"
if ! { cmake -S "$root/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ &&
       cmake --build "$build" -j"$jobs" --target "${targets[@]/#/fuzz_}"; } >"$build/build.log" 2>&1; then
  tail -n 30 "$build/build.log" >&2
  echo "fuzz.sh: the fuzz targets did not build (log: $build/build.log)" >&2
  exit 1
fi

# Each target stops after its time or at its first finding; a slow input
# counts as a finding too.
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target" "$build/findings/$target"
  "$build/fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$target/" \
    "$build/corpus/$target" "$root/fuzz/corpus/$target" >"$build/$target.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  log="$build/$target.log"
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)
    echo "$target: ${runs:-?} runs, $coverage, no finding"
  else
    status=1
    echo "$target: FINDING (log: $log)"
    grep -E 'ERROR|fuzz finding|SUMMARY|Test unit written' "$log" | head -5
    echo "  replay: $build/fuzz_$target $build/findings/$target/<file>"
  fi
done
exit $status
