#!/bin/sh
# Makes the reference shots from a build:  make.sh <qoru binary> [folder] [name...]
# Each tests/shots/NAME.txt (all of them, or the names given) is played by the host as an end-to-end
# script is, in the folder (default: the references beside this script), where its shot NAME.png lands.
# Made with the build of the compositor the pictures are to be compared against, the references are
# what a later build's shots are held to.
set -u
if [ $# -lt 1 ]; then
    echo "usage: $0 <qoru binary> [folder] [name...]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
qoru=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
folder=${2:-$here/reference}
[ $# -ge 2 ] && shift 2 || shift 1
mkdir -p "$folder" || exit 2
if [ $# -eq 0 ]; then
    for script in "$here"/*.txt; do
        set -- "$@" "$(basename "$script" .txt)"
    done
fi
status=0
for name in "$@"; do
    if ! (cd "$folder" && "$here/../e2e/run.sh" "$qoru" "$here/$name.txt" >"$name.log" 2>&1); then
        echo "shots: $name.txt failed; see $folder/$name.log" >&2
        status=1
    elif [ ! -f "$folder/$name.png" ]; then
        echo "shots: $name.txt took no picture $name.png" >&2
        status=1
    fi
    rm -f "$folder/$name.log"
done
exit $status
