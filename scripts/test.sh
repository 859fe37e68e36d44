#!/usr/bin/env bash
# Builds and runs every test twice: a plain build, then one under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
for kind in plain sanitize; do
    echo "== $kind build"
    build=$("$root/scripts/build.sh" "$kind")
    ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 300
done
