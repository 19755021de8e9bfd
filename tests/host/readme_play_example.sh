#!/bin/sh
# Plays the README's example of play as a script:  readme_play_example.sh <qoru binary> <README.md>
#
# The example is the indented block that starts "$ build/play/qoru ...". Its lines that the terminal shows
# (the screens and the host's "-- " lines) must come, in order, when the lines the player types are given to
# the host on standard input, which it then reads as a script. The terminal must show nothing else: the
# game's log goes to the file the example names. A writable folder of the run's own keeps the player's
# profile out of it.
set -eu
if [ $# -ne 2 ]; then
    echo "usage: $0 <qoru binary> <README.md>" >&2
    exit 2
fi
qoru=$1
readme=$2
# The host plays in a folder of its own, where the example's files land.
case $qoru in
/*) ;;
*) qoru=$(pwd)/$qoru ;;
esac
work=$(mktemp -d "${TMPDIR:-/tmp}/qoru-readme-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

awk '/^    \$ build\/play\/qoru/ { on = 1 }
     on && !/^    / { exit }
     on { sub(/^    /, ""); print }' "$readme" >"$work/example"
if [ ! -s "$work/example" ]; then
    echo "readme: no example starting with \"\$ build/play/qoru\" in $readme" >&2
    exit 1
fi

# The lines of the terminal, as against those typed; a terminal alone asks for help.
shown='^(== |-- |texts:|in pictures: |items:|keyboard: |payment pending|gift-code dialog|  )'
sed -n '2,$p' "$work/example" | grep -E "$shown" >"$work/shown" || true
sed -n '2,$p' "$work/example" | grep -Ev "$shown" | grep -v '^(type help' >"$work/typed" || true

arguments=$(sed -n '1s/^\$ build\/play\/qoru//p' "$work/example")
log=$(printf '%s\n' "$arguments" | sed -n 's/.*--log \([^ ]*\).*/\1/p')
if [ -z "$log" ]; then
    echo "readme: the example does not name a log file with --log" >&2
    exit 1
fi

set -f
# shellcheck disable=SC2086
set -- $arguments
set +f
status=0
(cd "$work" && "$qoru" "$@" --data "$work/data" <"$work/typed" >"$work/out" 2>"$work/err") || status=$?
if [ $status -ne 0 ]; then
    echo "readme: the example failed (exit $status):" >&2
    cat "$work/out" "$work/err" >&2
    exit 1
fi

# Every shown line of the example, in order, among the lines of the run.
if ! awk 'BEGIN { n = 0; at = 0 }
          NR == FNR { want[n++] = $0; next }
          at < n && $0 == want[at] { ++at }
          END { if (at < n) { print "readme: the terminal never showed: " want[at] > "/dev/stderr"; exit 1 } }' \
    "$work/shown" "$work/out"; then
    cat "$work/out" >&2
    exit 1
fi

# Screens, the echoed commands and the host's own lines only; the log is in its file.
if grep -Ev "$shown|^> " "$work/out" >"$work/stray"; then
    echo "readme: the terminal showed more than screens and commands:" >&2
    cat "$work/stray" >&2
    exit 1
fi
if [ -s "$work/err" ]; then
    echo "readme: the terminal showed the log:" >&2
    cat "$work/err" >&2
    exit 1
fi
if ! grep -q '^qoru: assets ' "$work/$log"; then
    echo "readme: the log file $log does not hold the game's log" >&2
    exit 1
fi
echo "readme: the example plays as it reads"
