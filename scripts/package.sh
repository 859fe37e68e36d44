#!/usr/bin/env bash
# Builds the Debian package with CPack from a release build of its own:
# build/package/kaleidra_VERSION_ARCH.deb, whose path it prints. The build's
# messages go to package.log in the build folder and are shown only when
# something fails. As Debian's policy asks of games, the package installs the
# program in /usr/games.
#
#   scripts/package.sh [--build-dir DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/package"
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build="$2"; shift 2 ;;
    -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
    *) echo "package.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
for tool in dpkg-shlibdeps dpkg-deb; do
  command -v "$tool" >/dev/null ||
    { echo "package.sh: $tool is missing (Debian: dpkg-dev; scripts/setup.sh installs it)" >&2; exit 1; }
done

mkdir -p "$build"
build="$(cd "$build" && pwd)"
log="$build/package.log"
rm -f "$build"/kaleidra_*.deb
if ! {
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
    -DKALEIDRA_BUILD_TESTS=OFF -DKALEIDRA_BUILD_BENCH=OFF -DKALEIDRA_SANITIZE=OFF &&
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" &&
  (cd "$build" && cpack -G DEB)
} >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "package.sh: the package was not built (log: $log)" >&2
  exit 1
fi
packages=("$build"/kaleidra_*.deb)
[ -f "${packages[0]}" ] || { echo "package.sh: CPack made no kaleidra_*.deb (log: $log)" >&2; exit 1; }
echo "${packages[0]}"
