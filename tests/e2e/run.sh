#!/bin/sh
# Plays one end-to-end script on the host program:  run.sh <qoru binary> <script> <build dir>
# The host runs with a fresh writable folder; the script fails when the host exits non-zero, which it
# does when an `expect` line is not met.
set -u
if [ $# -lt 2 ]; then
    echo "usage: $0 <qoru binary> <script> [build dir]" >&2
    exit 2
fi
qoru=$1
script=$2

data=$(mktemp -d "${TMPDIR:-/tmp}/qoru-e2e-XXXXXX") || exit 2
trap 'rm -rf "$data"' EXIT INT TERM

# The host finds the assets itself: packed ones in its build tree, else the source tree's.
"$qoru" --data "$data" --script "$script" </dev/null
status=$?
if [ $status -ne 0 ]; then
    echo "e2e: $(basename "$script") failed (exit $status)" >&2
fi
exit $status
