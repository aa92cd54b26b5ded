#!/usr/bin/env bash
# Two server processes on one machine: with ports of their own both run; a port the first holds
# stops the second with a plain "port N is in use", whichever port it is; the admin port may not
# be one of the public ones.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$out"; }
trap cleanup EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"

read -r ping1 game1 web1 ping2 game2 web2 < <(python3 -c 'import socket
s=[socket.socket() for _ in range(6)]
[x.bind(("127.0.0.1",0)) for x in s]
print(*[x.getsockname()[1] for x in s])')

server() {  # name, then options
  local name="$1"
  shift
  "$build/wrendal-server" --clusters 1 --servers-per-cluster 1 --bots 0 --log "$out/$name.log" "$@" \
    > "$out/$name.out" 2> "$out/$name.err"
}
server first --web-port "$web1" --ping-port "$ping1" --game-port "$game1" &
pids+=($!)
for _ in $(seq 100); do grep -q '^web host:' "$out/first.out" 2>/dev/null && break; sleep 0.1; done
grep -q '^web host:' "$out/first.out" || { cat "$out/first.err" "$out/first.log"; exit 1; }
admin1="$(sed -n 's|^admin: http://127.0.0.1:||p' "$out/first.out")"

# each of the first one's ports in turn, the rest free
check_taken() {  # port, then the options that take it
  local port="$1"
  shift
  rc=0
  timeout 20 "$build/wrendal-server" --clusters 1 --servers-per-cluster 1 --bots 0 --log "$out/taken.log" "$@" \
    > /dev/null 2> "$out/taken.err" || rc=$?
  [ "$rc" = 1 ] || { echo "exit status $rc with port $port taken"; cat "$out/taken.err"; exit 1; }
  grep -q "port $port is in use" "$out/taken.err" || { echo "no clear message:"; cat "$out/taken.err"; exit 1; }
  if grep -qi privilege "$out/taken.err"; then cat "$out/taken.err"; exit 1; fi
}
check_taken "$ping1" --web-port "$web2" --ping-port "$ping1" --game-port "$game2"
check_taken "$game1" --web-port "$web2" --ping-port "$ping2" --game-port "$game1"
check_taken "$web1" --web-port "$web1" --ping-port "$ping2" --game-port "$game2"
check_taken "$admin1" --web-port "$web2" --ping-port "$ping2" --game-port "$game2" --admin-port "$admin1"

rc=0
"$build/wrendal-server" --web-port "$web2" --ping-port "$ping2" --game-port "$game2" --admin-port "$ping2" \
  > /dev/null 2> "$out/same.err" || rc=$?
[ "$rc" = 2 ] && grep -q "is one of the public ports" "$out/same.err" || { echo "rc $rc"; cat "$out/same.err"; exit 1; }

server second --web-port "$web2" --ping-port "$ping2" --game-port "$game2" &
pids+=($!)
for _ in $(seq 100); do grep -q '^web host:' "$out/second.out" 2>/dev/null && break; sleep 0.1; done
grep -q '^web host:' "$out/second.out" || { cat "$out/second.err" "$out/second.log"; exit 1; }
admin2="$(sed -n 's|^admin: http://127.0.0.1:||p' "$out/second.out")"
for a in "$admin1" "$admin2"; do curl -sf "http://127.0.0.1:$a/readyz" | grep -q '^ready$'; done
echo ok
