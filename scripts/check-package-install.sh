#!/usr/bin/env bash
# Installs the Debian package into a fresh Debian root, as a user would with
# apt-get, runs it there as an ordinary user (--version and a headless run),
# purges it with the packages it brought in, and checks that no file is left
# behind. The root is made by debootstrap from the Debian archive that this
# machine's apt uses (about a minute in all). Needs root and debootstrap.
#
#   scripts/check-package-install.sh [--deb FILE] [--keep]
#
# Without --deb it builds the package with scripts/package.sh. --keep leaves
# the Debian root in place (its path is printed). Exit status 0 when all is
# well, 1 on a problem, 77 when this machine cannot run the check (not root,
# or no debootstrap; CTest: skipped).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
deb=""
keep=no
while [ $# -gt 0 ]; do
  case "$1" in
    --deb) deb="$2"; shift 2 ;;
    --keep) keep=yes; shift ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) echo "check-package-install.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
fail() {
  echo "check-package-install.sh: $*" >&2
  exit 1
}
cannot() {
  echo "check-package-install.sh: $*; skipped" >&2
  exit 77
}
[ "$(id -u)" = 0 ] || cannot "needs root (debootstrap and chroot)"
command -v debootstrap >/dev/null || cannot "debootstrap is missing (scripts/setup.sh --tests)"
[ -n "$deb" ] || deb="$("$root/scripts/package.sh")"
[ -f "$deb" ] || fail "no package $deb"

# The same archive and release as this machine's own Debian.
. /etc/os-release
suite="${VERSION_CODENAME:?this is not a Debian release with a code name}"
mirror="$(apt-get indextargets --format '$(REPO_URI)' "Release: $suite" 'Created-By: Packages' |
  head -n 1)"
[ -n "$mirror" ] || fail "apt knows no archive for $suite"

started=$(date +%s)
lap() { echo "[$(($(date +%s) - started)) s] $*"; }
work="$(mktemp -d "${TMPDIR:-/tmp}/kaleidra-debian-root.XXXXXX")"
chroot_dir="$work/root"
cleanup() {
  if mountpoint -q "$chroot_dir/proc" && ! umount "$chroot_dir/proc"; then
    echo "cannot unmount $chroot_dir/proc: the Debian root stays in $work" >&2
    return
  fi
  if [ "$keep" = yes ]; then
    echo "Debian root kept in $chroot_dir"
  else
    rm -rf --one-file-system "$work"
  fi
}
trap cleanup EXIT

lap "debootstrap $suite (minbase)"
debootstrap --variant=minbase "$suite" "$chroot_dir" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -n 20 "$work/debootstrap.log" >&2; fail "debootstrap failed (log: $work/debootstrap.log)"; }
mount -t proc proc "$chroot_dir/proc"
cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
# No service that a dependency brings may start in the root.
printf '#!/bin/sh\nexit 101\n' >"$chroot_dir/usr/sbin/policy-rc.d"
chmod +x "$chroot_dir/usr/sbin/policy-rc.d"
in_root() { chroot "$chroot_dir" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
in_root apt-get update -qq
in_root useradd --create-home --shell /bin/bash player

# Every file of the root, but for what only changes as apt and the kernel go.
snapshot() {
  in_root find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
    -o -path /var/cache -o -path /var/log -o -path /var/lib/apt/lists \) -prune -o -print | sort
}
snapshot >"$work/before.txt"

lap "apt-get install ./$(basename "$deb")"
cp "$deb" "$chroot_dir/tmp/"
in_root sh -c "cd /tmp && DEBIAN_FRONTEND=noninteractive apt-get install -y -q ./$(basename "$deb")" \
  >"$work/install.log" 2>&1 || { tail -n 20 "$work/install.log" >&2; fail "the install failed"; }
grep -E '^(Setting up|[0-9]+ upgraded)' "$work/install.log" | tail -n 1
in_root dpkg -L kaleidra >"$work/files.txt"

lap "run as a user: kaleidra --version, then a headless run"
as_player() { in_root su - player -c "$1"; }
as_player 'command -v kaleidra && kaleidra --version' || fail "kaleidra --version failed"
as_player "cd /tmp && kaleidra --frontend headless --keys '{idle}{shot /tmp/menu.png}00{Enter}y'" ||
  fail "the headless run ended with status $?"
[ -s "$chroot_dir/tmp/menu.png" ] || fail "the headless run saved no screenshot"
cp "$chroot_dir/tmp/menu.png" "$work/menu.png"
echo "the headless run ended with status 0 and saved the menu"

lap "apt-get purge --autoremove kaleidra"
in_root sh -c 'DEBIAN_FRONTEND=noninteractive apt-get purge -y -q --autoremove kaleidra' \
  >"$work/purge.log" 2>&1 || { tail -n 20 "$work/purge.log" >&2; fail "the purge failed"; }
grep -E '^[0-9]+ upgraded' "$work/purge.log" || true
snapshot >"$work/after.txt"

# The package manager's first use creates a few state files of its own
# (apt's list of automatic installs, dpkg's list of owner overrides, and
# dpkg's backup of that list's previous state); they are empty again once
# everything is removed, but for the backup, and are no package's files.
status=0
while read -r path; do
  if [[ "$path" == /var/lib/dpkg/*-old ]] ||
     { [[ "$path" == /var/lib/dpkg/* || "$path" == /var/lib/apt/* ]] &&
       [ -f "$chroot_dir$path" ] && [ ! -s "$chroot_dir$path" ]; }; then
    echo "new state file of the package manager: $path ($(wc -l <"$chroot_dir$path") lines)"
  else
    echo "left behind: $path"
    status=1
  fi
done < <(comm -13 "$work/before.txt" "$work/after.txt")
while read -r path; do
  echo "gone since before the install: $path"
  status=1
done < <(comm -23 "$work/before.txt" "$work/after.txt")
while read -r path; do
  [ "$path" = "/." ] || [ ! -e "$chroot_dir$path" ] || [ -d "$chroot_dir$path" ] ||
    { echo "left behind: $path"; status=1; }
done <"$work/files.txt"
lap "done"
[ "$status" = 0 ] || fail "the root is not as it was before the install"
echo "installed, ran and removed cleanly: $(grep -c . "$work/files.txt") paths of the package, no file left"
