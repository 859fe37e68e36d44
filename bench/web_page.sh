#!/usr/bin/env bash
# The web page's CPU at the menu and during effect 13, its size and its time
# to the menu, in Debian's headless Chromium (bench/web_page.js says how).
# Needs Emscripten, Chromium and the test driver (npm ci in tests/web).
#
#   bench/web_page.sh [SECONDS]    (10 unless given)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
page=$("$root/scripts/build.sh" web)
kaleidra="$("$root/scripts/build.sh" release kaleidra)/kaleidra"
exec node "$root/bench/web_page.js" "$page" "$kaleidra" "${1:-10}"
