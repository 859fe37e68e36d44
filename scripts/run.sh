#!/usr/bin/env bash
# Builds kaleidra (release) and runs it with the given arguments.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build=$("$root/scripts/build.sh" release kaleidra)
exec "$build/kaleidra" "$@"
