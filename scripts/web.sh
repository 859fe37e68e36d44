#!/usr/bin/env bash
# The web page: builds it into build/web (index.html, the content-hashed
# program, icons, manifest and service worker, with .br and .gz beside them:
# the whole page, to publish as static files) and prints the folder; with
# --serve, then serves it on this machine and prints its address.
#
#   scripts/web.sh [--serve [PORT]]      (PORT: 8000 unless given)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
usage() { echo "usage: scripts/web.sh [--serve [PORT]]" >&2; exit 2; }
serve=false
port=8000
case $# in
    0) ;;
    1|2) [ "$1" = --serve ] || usage; serve=true; port=${2:-8000} ;;
    *) usage ;;
esac
if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
    echo "web.sh: the port is a number from 1 to 65535, not \"$port\"" >&2
    exit 2
fi
page=$("$root/scripts/build.sh" web)
if ! $serve; then
    echo "$page"
    exit 0
fi
exec node "$root/scripts/serve-web.js" "$page" "$port"
