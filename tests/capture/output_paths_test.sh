#!/usr/bin/env bash
# Where a text dump or a screenshot goes, one case a row: devices and FIFOs
# are written and stay what they are, symbolic links are followed and stay
# links, long names are written, "-" is standard output, and a folder that
# cannot take the file is refused before the run.
#
# Where it can, the test runs in a mount namespace of its own with a tmpfs
# over /dev that holds its own null and full nodes and a /dev/stdout link,
# so the real devices are never touched; elsewhere the device rows are left
# out and the rest runs in a temporary folder.
set -uo pipefail
KALEIDRA=${1:?usage: output_paths_test.sh KALEIDRA_BINARY}

if [ "${KALEIDRA_PRIVATE_DEV:-}" != 1 ] && [ "$(id -u)" = 0 ] &&
   unshare --mount --propagation private true 2>/dev/null; then
    exec env KALEIDRA_PRIVATE_DEV=1 unshare --mount --propagation private bash "$0" "$@"
fi
devices=no
if [ "${KALEIDRA_PRIVATE_DEV:-}" = 1 ]; then
    mount -t tmpfs -o mode=755 kaleidra-dev /dev || { echo "FAIL: no private /dev"; exit 1; }
    mknod -m 666 /dev/null c 1 3 && mknod -m 666 /dev/full c 1 7 &&
        ln -s /proc/self/fd/1 /dev/stdout || { echo "FAIL: no device nodes"; exit 1; }
    devices=yes
else
    echo "note: no private mount namespace here; the device rows are left out"
fi

work=$(mktemp -d)
trap 'umount "$work/readonly" 2>/dev/null; chmod -R u+w "$work"; rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $case_name: $*"; failures=$((failures + 1)); }

# The menu, quit at once; the text dump asked for at the end.
dump_to() {  # target -> status in $status, output in out, messages in err
    "$KALEIDRA" --frontend headless --keys '{idle}{text menu.txt}00{Enter}y' \
        --text-dump "$1" >out 2>err
    status=$?
}
is_dump() { grep -qx -- '--' "$1" 2>/dev/null; }

long=$(printf 'n%.0s' $(seq 251)).txt  # 255 bytes, the longest a name may be
mkdir sub readonly
printf 'old\n' >kept.txt
chmod 600 kept.txt
ln -s kept.txt link-to-file
ln -s sub/new.txt link-to-new
ln -s link-to-file link-to-link
mkfifo fifo
# Root writes into any folder whose mode says no: a read-only mount stands in.
readonly_row=yes
if [ "$(id -u)" != 0 ]; then
    chmod 555 readonly
elif [ "$devices" = yes ]; then
    mount -t tmpfs -o ro kaleidra-ro readonly
else
    readonly_row=no
fi

# name | target | status | what must hold afterwards
cases=(
    "new file|new.txt|0|is_dump new.txt"
    "file replaced, its mode kept|kept.txt|0|is_dump kept.txt && [ \"\$(stat -c %a kept.txt)\" = 600 ]"
    "link to a file|link-to-file|0|[ -L link-to-file ] && is_dump kept.txt"
    "link to a new name|link-to-new|0|[ -L link-to-new ] && is_dump sub/new.txt"
    "link to a link|link-to-link|0|[ -L link-to-link ] && [ -L link-to-file ] && is_dump kept.txt"
    "name of 255 bytes|$long|0|is_dump $long"
    "name of 255 bytes in a folder|sub/$long|0|is_dump sub/$long"
    "standard output|-|0|is_dump out"
    "FIFO|fifo|0|[ -p fifo ] && is_dump fifo-read"
    "missing folder|missing/x.txt|2|grep -q 'folder missing does not exist' err && [ ! -e menu.txt ]"
    "a folder|sub|2|grep -q 'cannot write text dump sub: Is a directory' err && [ ! -e menu.txt ]"
)
if [ "$readonly_row" = yes ]; then
    cases+=("folder that cannot be written|readonly/x.txt|2|grep -q 'cannot write text dump readonly/x.txt: folder readonly cannot be written' err && [ ! -e menu.txt ]")
fi
if [ "$devices" = yes ]; then
    cases+=(
        "/dev/null|/dev/null|0|[ -c /dev/null ] && [ \"\$(stat -c %t,%T /dev/null)\" = 1,3 ]"
        "/dev/full|/dev/full|1|[ -c /dev/full ] && [ \"\$(cat err)\" = 'kaleidra: cannot write text dump /dev/full: No space left on device' ]"
        "/dev/stdout|/dev/stdout|0|[ -L /dev/stdout ] && is_dump out"
    )
fi

for row in "${cases[@]}"; do
    IFS='|' read -r case_name target expected check <<<"$row"
    rm -f menu.txt out err fifo-read
    reader=""
    if [ "$target" = fifo ]; then
        timeout 60 cat fifo >fifo-read &
        reader=$!
    fi
    dump_to "$target"
    # A reader left waiting means the FIFO was replaced: the row fails below.
    if [ -n "$reader" ]; then
        if [ -p fifo ]; then
            # A run that never opened the FIFO leaves the reader waiting for
            # a writer: one that opens and closes it (read-write, which does
            # not block) ends it, and the row fails below.
            exec {writer}<>fifo
            exec {writer}>&-
            wait "$reader"
        else
            kill "$reader"; wait "$reader"
        fi
    fi
    [ "$status" = "$expected" ] || { fail "status $status, not $expected: $(cat err)"; continue; }
    eval "$check" || { fail "$check does not hold: $(cat err)"; continue; }
    # No temporary file is left beside the target.
    leftovers=$(find . sub -maxdepth 1 -name '*.tmp.*' | head -1)
    [ -z "$leftovers" ] || fail "left $leftovers"
    echo "ok: $case_name"
done
# A path that names a descriptor the program has open is written through
# that descriptor, in place: appended where it was opened for appending, and
# the file it writes keeps its name.
for name in /dev/stdout /proc/self/fd/1 /dev/fd/3 /dev/stderr; do
    case_name="$name, opened for appending"
    printf 'keep\n' >log
    rm -f err
    run_dump() { "$KALEIDRA" --frontend headless --keys '{idle}00{Enter}y' --text-dump "$name"; }
    case $name in
        /dev/stderr) run_dump >out 2>>log ;;
        /dev/fd/3) run_dump >out 2>err 3>>log ;;
        *) run_dump >>log 2>err ;;
    esac
    status=$?
    [ "$status" = 0 ] && [ "$(head -1 log)" = keep ] && is_dump log ||
        { fail "status $status; log: $(head -3 log)"; continue; }
    echo "ok: $case_name"
done

# A file mounted over the target (one bound into a container) cannot be
# replaced: it takes the output in place.
if [ "$devices" = yes ]; then
    case_name="bind-mounted target"
    printf 'host\n' >host.txt
    : >bound.txt
    if mount --bind host.txt bound.txt; then
        dump_to bound.txt
        umount bound.txt
        if [ "$status" = 0 ] && is_dump host.txt; then echo "ok: $case_name"; else
            fail "status $status, host file: $(head -1 host.txt); $(cat err)"
        fi
        leftovers=$(find . -maxdepth 1 -name '*.tmp.*' | head -1)
        [ -z "$leftovers" ] || fail "left $leftovers"
    fi
fi

# A read-only file is refused before the run, as a shell's `>` refuses it;
# root, whom no mode stops, runs that case as nobody.
case_name="read-only file"
as_user=()
if [ "$(id -u)" = 0 ]; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    command -v setpriv >/dev/null || as_user=()
fi
if [ "$(id -u)" != 0 ] || [ "${#as_user[@]}" -gt 0 ]; then
    mkdir -m 1777 open
    chmod 711 "$work"
    printf 'old\n' >open/locked.png
    chmod 444 open/locked.png
    "${as_user[@]}" "$KALEIDRA" --frontend headless --keys '{idle}{text open/menu.txt}00{Enter}y' \
        --screenshot open/locked.png >out 2>err
    status=$?
    if [ "$status" = 2 ] && [ "$(cat open/locked.png)" = old ] && [ ! -e open/menu.txt ] &&
        grep -q 'cannot write screenshot open/locked.png: Permission denied' err; then
        echo "ok: $case_name"
    else
        fail "status $status: $(cat err)"
    fi
fi

[ "$failures" = 0 ] || exit 1
echo "every output path as it should be"
