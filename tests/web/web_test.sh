#!/usr/bin/env bash
# The web page in headless Chromium: against the headless front end's
# pictures (KALEIDRA given), or as a static host delivers it (--delivery).
# Skipped (77) where Emscripten, Chromium or the test's npm packages
# (scripts/setup.sh --tests installs them) are missing.
#
#   tests/web/web_test.sh KALEIDRA
#   tests/web/web_test.sh --delivery
set -euo pipefail
what=${1:?usage: web_test.sh KALEIDRA | --delivery}
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
skip() { echo "web page test skipped: $1"; exit 77; }
command -v em-config >/dev/null || skip "no Emscripten (apt-get install emscripten)"
[ -x "${KALEIDRA_CHROMIUM:-/usr/bin/chromium}" ] || skip "no Chromium (apt-get install chromium)"
command -v node >/dev/null || skip "no Node.js"
[ -d "$here/node_modules/playwright-core" ] || skip "no test driver (scripts/setup.sh --tests installs it)"
# The driver names the oldest Node.js it runs on; an older one is a skip.
needed=$(node -p "require('$here/node_modules/playwright-core/package.json').engines.node.replace(/[^0-9.]/g, '')")
[ "$(node -p "process.versions.node.split('.')[0] >= parseInt('$needed')")" = true ] ||
  skip "Node.js $(node --version) is older than the test driver needs ($needed)"
page=$("$root/scripts/build.sh" web)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$what" = --delivery ]; then
  node "$here/delivery_test.js" "$page" "$work"
else
  node "$here/web_test.js" "$page" "$what" "$work"
fi
