#!/usr/bin/env bash
# Configures and builds one kind of build in its own folder, build/KIND, and
# prints the folder. Every script builds through here, so each kind of build
# has one folder and one set of settings.
#
#   scripts/build.sh KIND [TARGET...]
#
# KIND: release   optimised, no tests (what users run)
#       plain     optimised with debug information, every test
#       sanitize  the same under AddressSanitizer and UndefinedBehaviorSanitizer
#       bench     optimised, with the benchmarks and their peer libraries
# The build's own messages go to build/KIND/build.log and are shown only if
# it fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kind=${1:?usage: scripts/build.sh release|plain|sanitize|bench [TARGET...]}
shift
case "$kind" in
    release) settings=(-DCMAKE_BUILD_TYPE=Release -DKALEIDRA_BUILD_TESTS=OFF) ;;
    plain) settings=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALEIDRA_SANITIZE=OFF) ;;
    sanitize) settings=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALEIDRA_SANITIZE=ON) ;;
    bench) settings=(-DCMAKE_BUILD_TYPE=Release -DKALEIDRA_BUILD_BENCH=ON) ;;
    *) echo "build.sh: unknown kind of build \"$kind\"" >&2; exit 2 ;;
esac
dir="$root/build/$kind"
mkdir -p "$dir"
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
if ! { cmake -S "$root" -B "$dir" "${settings[@]}" &&
       cmake --build "$dir" -j"$(nproc 2>/dev/null || echo 2)" "${targets[@]}"; } \
        >"$dir/build.log" 2>&1; then
    cat "$dir/build.log" >&2
    echo "build.sh: the $kind build failed (log: $dir/build.log)" >&2
    exit 1
fi
echo "$dir"
