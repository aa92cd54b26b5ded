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

source "$(dirname "$0")/../server_ports.sh"

server() {  # name, then options
  local name="$1"
  shift
  # exec: the pid the test keeps is the server's own, not a shell's around it
  exec "$build/wrendal-server" --clusters 1 --servers-per-cluster 1 --bots 0 --log "$out/$name.log" "$@" \
    > "$out/$name.out" 2> "$out/$name.err"
}
server first --web-port 0 --ping-port 0 --game-port 0 --game-ws-port 0 --ping-ws-port 0 &
pids+=($!)
web1="$(printed_port "$out/first.out" "web host")" || { cat "$out/first.err" "$out/first.log"; exit 1; }
ping1="$(printed_port "$out/first.out" "ping service")"
game1="$(printed_port "$out/first.out" "game server")"
admin1="$(printed_port "$out/first.out" "admin")"
game_ws1="$(printed_port "$out/first.out" "game server websocket")"
ping_ws1="$(printed_port "$out/first.out" "ping service websocket")"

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
check_taken "$ping1" --web-port 0 --ping-port "$ping1" --game-port 0
check_taken "$game1" --web-port 0 --ping-port 0 --game-port "$game1"
check_taken "$web1" --web-port "$web1" --ping-port 0 --game-port 0
check_taken "$admin1" --web-port 0 --ping-port 0 --game-port 0 --admin-port "$admin1"
check_taken "$game_ws1" --web-port 0 --ping-port 0 --game-port 0 --game-ws-port "$game_ws1"
check_taken "$ping_ws1" --web-port 0 --ping-port 0 --game-port 0 --ping-ws-port "$ping_ws1"

rc=0
# refused before anything is bound, so these need not be free
"$build/wrendal-server" --web-port 8480 --ping-port 8481 --game-port 8500 --admin-port 8481 \
  > /dev/null 2> "$out/same.err" || rc=$?
[ "$rc" = 2 ] && grep -q "is one of the public ports" "$out/same.err" || { echo "rc $rc"; cat "$out/same.err"; exit 1; }

server second --web-port 0 --ping-port 0 --game-port 0 &
pids+=($!)
printed_port "$out/second.out" "web host" > /dev/null || { cat "$out/second.err" "$out/second.log"; exit 1; }
admin2="$(printed_port "$out/second.out" "admin")"
for a in "$admin1" "$admin2"; do curl -sf "http://127.0.0.1:$a/readyz" | grep -q '^ready$'; done
echo ok
