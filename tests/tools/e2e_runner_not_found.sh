#!/bin/sh
# The end-to-end runner fails a road whose log reports a file not found, unless its script expects the line.
#   e2e_runner_not_found.sh <run.sh>
# A stand-in host writes the lines of its script's "#log" lines to standard error, as the game logs, or to
# the file of its --log option.
set -eu
runner=$1

work=$(mktemp -d "${TMPDIR:-/tmp}/qoru-runner-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

fail() {
    echo "e2e_runner_not_found: $*" >&2
    exit 1
}

cat >"$work/host" <<'EOF'
#!/bin/sh
log=/dev/stderr
while [ $# -gt 0 ]; do
    [ "$1" = "--script" ] && script=$2
    [ "$1" = "--log" ] && log=$2
    shift
done
sed -n 's/^#log //p' "$script" >"$log"
EOF
chmod +x "$work/host"

# Plays a script of the given lines; the runner's exit status.
play() {
    printf '%s\n' "$@" >"$work/road.txt"
    status=0
    "$runner" "$work/host" "$work/road.txt" >/dev/null 2>"$work/err" || status=$?
    return 0
}

play "#log audio: playEffect music/music_18.mp3" "#log In c2d_showTV, c2d_showTV not found"
[ "$status" -eq 0 ] || fail "a road that finds everything failed: $(cat "$work/err")"

for missing in "TextureCache: picture character/cloth_0.png not found" \
    "SpriteFrameCache: frame btn_openfree.png not found" \
    "FileUtils: property list character/characterEmote_6.plist not found" \
    "audio: sound music/music_5.mp3 not found" \
    "EventLayer: script zh-tw/csv/6.csv of event 6 not found"; do
    play "#log $missing"
    [ "$status" -ne 0 ] || fail "\"$missing\" did not fail the road"
    grep -qF "$missing" "$work/err" || fail "the runner did not name \"$missing\""
    play "#expect-log ${missing#*: }" "#log $missing"
    [ "$status" -eq 0 ] || fail "an expected \"$missing\" failed the road: $(cat "$work/err")"
done

# The log goes where a #host line sends it, and is read there.
play "#host --log $work/road.log" "#log TextureCache: picture character/cloth_0.png not found"
[ "$status" -ne 0 ] || fail "a road that logs to a file of its own hid a line about a picture not found"
play "#host --log $work/road.log" "#log audio: playEffect music/music_18.mp3"
[ "$status" -eq 0 ] || fail "a road that logs to a file of its own and finds everything failed: $(cat "$work/err")"

play "#expect-log csv/6.csv of event 6 not found" "#log EventLayer: script zh-tw/csv/5.csv of event 5 not found"
[ "$status" -ne 0 ] || fail "a line other than the expected one passed"

play "#expect-log picture a.png not found"
[ "$status" -ne 0 ] || fail "an expected line that never showed up passed"

play "#expect-log " "#log TextureCache: picture a.png not found"
[ "$status" -ne 0 ] || fail "an empty expectation allowed every line"
echo "e2e_runner_not_found: ok"
