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
#
# The script also fails when the host's log (on standard error, or in the file of a --log option) reports
# a picture, sheet, frame, sound or script "not found": a road of the sample set finds everything it asks
# for. A script line "#expect-log TEXT" says that a "not found" line holding TEXT is expected: such lines
# are then allowed, and the script fails when none shows up.
set -u
if [ $# -lt 2 ]; then
    echo "usage: $0 <qoru binary> <script> [build dir]" >&2
    exit 2
fi
qoru=$1
script=$2
name=$(basename "$script")

host_options=""
expected_log=""
newline='
'
while IFS= read -r line || [ -n "$line" ]; do
    line=$(printf '%s' "$line" | tr -d '\r')
    case $line in
    "#host "*) host_options="$host_options ${line#\#host }" ;;
    "#expect-log "*) expected_log="$expected_log${line#\#expect-log }$newline" ;;
    esac
done <"$script"

# The words of the script's options are split but never globbed, so a '*' stays a '*'.
set -f
set -- $host_options
set +f
log_file=""
previous=""
for option in "$@"; do
    case $option in
    --data | --script)
        echo "e2e: $name: $option is the runner's own; a #host line cannot set it" >&2
        exit 2
        ;;
    esac
    [ "$previous" = "--log" ] && log_file=$option
    previous=$option
done

save="${script%.txt}.save.json"
if [ -f "$save" ]; then
    set -- "$@" --save "$save"
fi

run=$(mktemp -d "${TMPDIR:-/tmp}/qoru-e2e-XXXXXX") || exit 2
trap 'rm -rf "$run"' EXIT INT TERM
data="$run/data"
mkdir "$data" || exit 2

accounts="${script%.txt}.server.json"
if [ -f "$accounts" ]; then
    cp "$accounts" "$data/server.json" || exit 2
    set -- "$@" --set "server.data=$data/server.json"
fi

# The host finds the packed assets in its build tree itself. Its log, on standard error, is passed on as
# it comes and kept for the check below.
mkfifo "$run/log.pipe" || exit 2
tee "$run/log" <"$run/log.pipe" >&2 &
tee_pid=$!
"$qoru" --data "$data" "$@" --script "$script" </dev/null 2>"$run/log.pipe"
status=$?
wait $tee_pid
if [ $status -ne 0 ]; then
    echo "e2e: $name failed (exit $status)" >&2
fi

# A log that "#host --log FILE" sends to a file is checked as well; the host empties the file when it starts.
if [ -n "$log_file" ] && [ -f "$log_file" ]; then
    cat -- "$log_file" >>"$run/log"
fi

# Lines about files the road asked for and did not find. A missing method of the Java side is a
# switched-off feature, not one of them.
grep -E '(picture|sheet|property list|frame|sound|script|particle|file) .*not found' "$run/log" >"$run/missing"
printf '%s' "$expected_log" | grep -v '^$' >"$run/expected"
while IFS= read -r missing; do
    if ! printf '%s\n' "$missing" | grep -qF -f "$run/expected"; then
        echo "e2e: $name: the log reports something not found: $missing" >&2
        status=1
    fi
done <"$run/missing"
while IFS= read -r text; do
    if ! grep -qF -- "$text" "$run/missing"; then
        echo "e2e: $name: #expect-log $text, but no line of the log reports it not found" >&2
        status=1
    fi
done <"$run/expected"
exit $status
