#!/usr/bin/env bash
# Builds the benchmark (release) and runs it: KALEIDRA's rasterizers against
# SDL2 and OpenCV, interleaved, then the table of ratios. Extra arguments go
# to the benchmark (e.g. --benchmark_filter=fill).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build=$("$root/scripts/build.sh" bench kaleidra_raster_bench kaleidra_raster_peer_test)
"$build/bench/kaleidra_raster_peer_test" --gtest_brief=1
exec "$build/bench/kaleidra_raster_bench" "$@"
