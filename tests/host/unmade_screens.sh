#!/bin/sh
# A run that ends on a screen that cannot be made leaves nothing behind: the host says why the screen was
# refused and ends as a failed script, and under the sanitizers it reports no leak:
#   unmade_screens.sh <qoru binary> <prepared save>
set -u
qoru=$1
save=$2

data=$(mktemp -d "${TMPDIR:-/tmp}/qoru-unmade-XXXXXX") || exit 2
trap 'rm -rf "$data"' EXIT INT TERM

failed=0
# A battle of a row the fight table lacks, and a companion's page over a list already built.
for line in "open fight 99|cannot be fought" "open companion 99|is not one of the player's"; do
    command=${line%%|*}
    reason=${line#*|}
    rm -rf "$data/run" && mkdir "$data/run" || exit 2
    printf 'wait 0.5\n%s\n' "$command" >"$data/script.txt"
    "$qoru" --data "$data/run" --save "$save" --script "$data/script.txt" </dev/null >"$data/out.txt" 2>&1
    status=$?
    if [ $status -ne 1 ]; then
        echo "$command: the host ended with $status, not as a failed script"
        failed=1
    fi
    if ! grep -q "$reason" "$data/out.txt"; then
        echo "$command: no line says \"$reason\""
        failed=1
    fi
    if grep -q "LeakSanitizer" "$data/out.txt"; then
        echo "$command: left something behind:"
        grep -A3 "leak of" "$data/out.txt" | head -20
        failed=1
    fi
done
exit $failed
