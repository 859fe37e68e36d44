#!/usr/bin/env bash
# Builds the benchmark (release) and runs it: KALEIDRA's rasterizers against
# SDL2 and OpenCV, interleaved, then the table of ratios. Extra arguments go
# to the benchmark (e.g. --benchmark_filter=fill).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKALEIDRA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target kaleidra_raster_bench kaleidra_raster_peer_test >/dev/null
"$build/bench/kaleidra_raster_peer_test" --gtest_brief=1
exec "$build/bench/kaleidra_raster_bench" "$@"
