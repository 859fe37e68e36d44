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
#       web       the browser page (Emscripten), written to build/web; its
#                 font converter and icons come from the release build
# The build's own messages go to build/KIND/build.log and are shown only if
# it fails. JOBS sets how many compile at once (default: one per core).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kind=${1:?usage: scripts/build.sh release|plain|sanitize|bench|web [TARGET...]}
shift
dir="$root/build/$kind"
case "$kind" in
    release) settings=(-DCMAKE_BUILD_TYPE=Release -DKALEIDRA_BUILD_TESTS=OFF) ;;
    plain) settings=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALEIDRA_SANITIZE=OFF) ;;
    # The front ends linked in: a module's copies of the program's code,
    # which the program's own take the place of, are duplicate globals to
    # AddressSanitizer.
    sanitize) settings=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALEIDRA_SANITIZE=ON
                        -DKALEIDRA_FRONT_END_MODULES=OFF) ;;
    bench) settings=(-DCMAKE_BUILD_TYPE=Release -DKALEIDRA_BUILD_BENCH=ON) ;;
    web)
        toolchain="$(em-config EMSCRIPTEN_ROOT 2>/dev/null)/cmake/Modules/Platform/Emscripten.cmake" ||
            true
        if [ ! -f "$toolchain" ]; then
            echo "build.sh: the web build needs Emscripten (apt-get install emscripten)" >&2
            exit 1
        fi
        # Debian's Emscripten runs its tools on Debian's Node, whose modules
        # live here.
        export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
        # The font converter and the icons (drawn from the program's own
        # screen) come from this machine's release build.
        native="$("$0" release kaleidra_fontgen kaleidra_icongen kaleidra_icons)"
        # The build tree stays out of the page's folder, which holds only
        # what is published.
        dir="$root/build/web-build"
        settings=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_TOOLCHAIN_FILE=$toolchain"
                  "-DKALEIDRA_FONTGEN=$native/kaleidra_fontgen" "-DKALEIDRA_ICONGEN=$native/kaleidra_icongen"
                  "-DKALEIDRA_SCREEN_FOR_ICONS=$native/generated/icons/galaxy.png"
                  "-DKALEIDRA_WEB_PAGE_DIR=$root/build/web") ;;
    *) echo "build.sh: unknown kind of build \"$kind\"" >&2; exit 2 ;;
esac
mkdir -p "$dir"
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
if ! { cmake -S "$root" -B "$dir" "${settings[@]}" &&
       cmake --build "$dir" -j"${JOBS:-$(nproc 2>/dev/null || echo 2)}" "${targets[@]}"; } \
        >"$dir/build.log" 2>&1; then
    cat "$dir/build.log" >&2
    echo "build.sh: the $kind build failed (log: $dir/build.log)" >&2
    exit 1
fi
if [ "$kind" = web ]; then echo "$root/build/web"; else echo "$dir"; fi
