#!/bin/sh
# The stand-in server as a program: its options, loopback only, a taken port refused, and its data file.
#   qoru_server_options.sh <qoru-server binary> <settings file>
set -eu
server=$1
settings=$2

data=$(mktemp -d "${TMPDIR:-/tmp}/qoru-server-XXXXXX")
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$data"' EXIT INT TERM

fail() {
    echo "qoru_server_options: $*" >&2
    exit 1
}

for options in "--port" "--port x" "--port -1" "--port 70000" "--unknown" "--data"; do
    status=0
    # shellcheck disable=SC2086
    "$server" --config "$settings" $options >/dev/null 2>"$data/err" || status=$?
    [ "$status" -eq 2 ] || fail "\"$options\" gave exit status $status, not 2"
    grep -q "usage:" "$data/err" || fail "\"$options\" printed no usage"
done

status=0
"$server" --config "$data/none.conf" >/dev/null 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "a missing settings file was taken"

# A damaged data file is kept aside; the server starts with no accounts.
printf '{"next_uid":' >"$data/accounts.json"
"$server" --config "$settings" --port 0 --data "$data/accounts.json" >"$data/out" 2>"$data/log" &
pid=$!
for _ in $(seq 100); do
    grep -q "^qoru-server: http://127.0.0.1:" "$data/out" && break
    sleep 0.05
done
base=$(sed -n 's/^qoru-server: \(http:[^ ]*\) .*/\1/p' "$data/out")
[ -n "$base" ] || fail "the server did not start: $(cat "$data/log")"
port=${base##*:}
[ -f "$data/accounts.json.bad" ] || fail "the damaged data file was not kept aside"

# It listens on 127.0.0.1 only, as the kernel's table of listening sockets shows for the server's own
# sockets (another program may hold the same port number elsewhere).
hexport=$(printf '%04X' "$port")
inodes=$(find "/proc/$pid/fd" -lname 'socket:*' -printf '%l\n' | sed 's/^socket:\[\(.*\)\]$/\1/' | tr '\n' ' ')
listening=$(awk -v port="$hexport" -v inodes=" $inodes" '$4 == "0A" && index(inodes, " " $10 " ") {
    split($2, a, ":"); if (a[2] == port) print a[1] }' /proc/net/tcp /proc/net/tcp6)
[ "$listening" = "0100007F" ] || fail "port $port listens on \"$listening\", not only 127.0.0.1"

status=0
"$server" --config "$settings" --port "$port" >/dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "a second server on the taken port $port gave exit status $status"

# A signed start makes an account, which the data file keeps.
key=$(sed -n 's/^server.signing_key *= *//p' "$settings")
package=$(sed -n 's/^server.package *= *//p' "$settings")
ts=$(date +%s)
hash=$(printf '%s%s%s' "$package" "$ts" "$key" | openssl md5 -r | cut -d' ' -f1)
reply=$(curl -s -d "device=script&bid=$package&hash=$hash&ts=$ts" "$base/index.php")
echo "$reply" | grep -q '"uid":"10001"' || fail "the start reply was $reply"
grep -q '"device":"script"' "$data/accounts.json" || fail "the data file lacks the new account"

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "the server ended with exit status $status on a TERM signal"
