#!/bin/sh
# A save made by the game prints as JSON, is written back from that JSON and prints the same again, and
# an edit made in the JSON reaches the save:
#   qoru_save_round_trip.sh <qoru binary> <qoru-save binary> <settings file>
set -eu
qoru=$1
tool=$2
settings=$3

data=$(mktemp -d "${TMPDIR:-/tmp}/qoru-save-XXXXXX")
trap 'rm -rf "$data"' EXIT INT TERM

echo quit | "$qoru" --data "$data" >/dev/null 2>&1
[ -s "$data/VUD_Default.bin" ] || { echo "the game made no save"; exit 1; }

"$tool" print "$data/VUD_Default.bin" --settings "$settings" >"$data/first.json"
grep -q '"ismusic": true' "$data/first.json" || { echo "the printed save lacks the sound switch"; exit 1; }
"$tool" write "$data/first.json" "$data/copy.bin" --settings "$settings"
"$tool" print "$data/copy.bin" --settings "$settings" >"$data/second.json"
cmp "$data/first.json" "$data/second.json"

sed 's/"ismusic": true/"ismusic": false/' "$data/first.json" >"$data/edited.json"
# A link planted at the temporary name is neither followed nor kept.
echo "keep me" >"$data/victim"
ln -s "$data/victim" "$data/VUD_Default.bin.tmp"
ln -s "$data/created" "$data/VUD_Default.bin.bac.tmp"
"$tool" write "$data/edited.json" "$data/VUD_Default.bin" --settings "$settings"
[ "$(cat "$data/victim")" = "keep me" ] || { echo "the write followed a planted link"; exit 1; }
[ ! -e "$data/created" ] || { echo "the write created a file through a planted link"; exit 1; }
[ ! -L "$data/VUD_Default.bin" ] && [ ! -L "$data/VUD_Default.bin.bac" ] || { echo "a link was kept"; exit 1; }
"$tool" print "$data/VUD_Default.bin" --settings "$settings" | grep -q '"ismusic": false' ||
    { echo "the edit did not reach the save"; exit 1; }

if "$tool" print "$data/VUD_Default.bin" --key "x" >/dev/null 2>&1; then
    echo "a key on the command line was taken"
    exit 1
fi
