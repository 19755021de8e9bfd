#!/bin/sh
# Plays one end-to-end script on the host program:  run.sh <qoru binary> <script> <build dir>
# The host runs with a fresh writable folder; the script fails when the host exits non-zero, which it
# does when an `expect` line is not met.
#
# A script line "#host OPTIONS..." passes its options to the host (words split at blanks, never
# expanded), for example "#host --set random.seed=7 --clock 1798761600 --tz Asia/Shanghai". A file
# beside the script with ".save.json" in place of ".txt" is the profile the host starts on (--save); one
# with ".server.json" holds the accounts the stand-in game server starts with (a copy is used, so the
# script's file never changes).
set -u
if [ $# -lt 2 ]; then
    echo "usage: $0 <qoru binary> <script> [build dir]" >&2
    exit 2
fi
qoru=$1
script=$2

host_options=""
while IFS= read -r line || [ -n "$line" ]; do
    line=$(printf '%s' "$line" | tr -d '\r')
    case $line in
    "#host "*) host_options="$host_options ${line#\#host }" ;;
    esac
done <"$script"

# The words of the script's options are split but never globbed, so a '*' stays a '*'.
set -f
set -- $host_options
set +f
for option in "$@"; do
    case $option in
    --data | --script)
        echo "e2e: $(basename "$script"): $option is the runner's own; a #host line cannot set it" >&2
        exit 2
        ;;
    esac
done

save="${script%.txt}.save.json"
if [ -f "$save" ]; then
    set -- "$@" --save "$save"
fi

data=$(mktemp -d "${TMPDIR:-/tmp}/qoru-e2e-XXXXXX") || exit 2
trap 'rm -rf "$data"' EXIT INT TERM

accounts="${script%.txt}.server.json"
if [ -f "$accounts" ]; then
    cp "$accounts" "$data/server.json" || exit 2
    set -- "$@" --set "server.data=$data/server.json"
fi

# The host finds the assets itself: packed ones in its build tree, else the source tree's.
"$qoru" --data "$data" "$@" --script "$script" </dev/null
status=$?
if [ $status -ne 0 ]; then
    echo "e2e: $(basename "$script") failed (exit $status)" >&2
fi
exit $status
