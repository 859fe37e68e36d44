#!/usr/bin/env bash
# Builds kaleidra (release) and runs it with the given arguments.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DKALEIDRA_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build/release" -j"$(nproc 2>/dev/null || echo 2)" >/dev/null
exec "$root/build/release/kaleidra" "$@"
