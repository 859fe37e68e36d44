#!/usr/bin/env bash
# Installs the Debian packages that building and running KALEIDRA need (as
# root, or through sudo); with --tests, also those that only the tests use,
# and the web page test's npm packages as tests/web/package-lock.json pins
# them; with --bench, also those of the benchmarks (bench/README.md).
#
#   scripts/setup.sh [--tests | --bench]
set -euo pipefail
cd "$(dirname "$0")/.."
lists=(.ci/packages/run)
case "${1:-}" in
  "") ;;
  --tests) lists+=(.ci/packages/test) ;;
  --bench) lists+=(.ci/packages/test .ci/packages/bench) ;;
  -h|--help) sed -n '2,6p' "$0"; exit 0 ;;
  *) echo "setup.sh: unknown argument $1 (try --tests or --bench)" >&2; exit 2 ;;
esac
packages=$(sed 's/#.*//' "${lists[@]}")
sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
# Waits for the dpkg lock when another installation holds it.
apt=($sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
"${apt[@]}" update -qq
# shellcheck disable=SC2086 # one package a word
"${apt[@]}" install -y -qq --no-install-recommends $packages
if [ -n "${1:-}" ]; then
    # Debian's npm, unless the Node.js installed brings its own (which
    # conflicts with Debian's npm package).
    command -v npm >/dev/null || "${apt[@]}" install -y -qq --no-install-recommends npm
    # No browser is downloaded: the test drives Debian's Chromium.
    npm ci --prefix tests/web --no-audit --no-fund --loglevel=error
fi
