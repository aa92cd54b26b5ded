# Shared by the chaos_flood_*.test.sh scripts: a real wrendal-server flooded from many loopback
# addresses (each 127.x.y.z stands in for one machine of a botnet), one attack after another.
# Under each, at least 19 of 20 honest logins (pings, web requests) must get through. Every port
# listens with a queue of at least 1024.
# usage: source flood_lib.sh BUILD SRC, then `run NAME FLOOD_ARGS...` for each attack, then `finish`.
build="$1"
src="$2"
out="$(mktemp -d)"
[ -n "${CHAOS_KEEP:-}" ] && echo "keeping $out"
srv=""
cleanup() { [ -n "$srv" ] && kill "$srv" 2>/dev/null; wait 2>/dev/null || true; [ -n "${CHAOS_KEEP:-}" ] || rm -rf "$out"; }
trap cleanup EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
if [ "$(ulimit -Hn)" -lt 8192 ]; then echo "needs 8192 open files (ulimit -Hn is $(ulimit -Hn))"; exit 77; fi
ulimit -n "$(ulimit -Hn)"

source "$src/tests/server_ports.sh"
"$build/wrendal-server" --web-port 0 --ping-port 0 --game-port 0 --admin-port 0 --clusters 1 \
  --servers-per-cluster 1 --bots 10 --seed 11 --log "$out/server.log" > "$out/server.out" &
srv=$!
web="$(printed_port "$out/server.out" "web host")" || { cat "$out/server.log" >&2; exit 1; }
ping="$(printed_port "$out/server.out" "ping service")"
game="$(printed_port "$out/server.out" "game server")"
admin="$(printed_port "$out/server.out" "admin")"

for p in "$web" "$ping" "$game" "$admin"; do
  backlog=$(ss -Hltn "src 127.0.0.1:$p" | awk '{print $3}' | head -1)
  [ "${backlog:-0}" -ge 1024 ] || { echo "port $p listens with a queue of ${backlog:-?}" >&2; exit 1; }
done

fails=0
run() {  # $1 name, then flood.py's arguments
  local name="$1"; shift
  local line
  line=$(python3 "$src/tests/integration/flood.py" "$@" --port "$game" --ping-port "$ping" --web-port "$web")
  echo "$name $line"
  python3 -c 'import json,sys
r=json.loads(sys.argv[1]); sys.exit(0 if r["ok"] >= r["tries"] - r["tries"] // 20 else 1)' "$line" ||
    { echo "FAILED: $name" >&2; fails=$((fails + 1)); }
  sleep 2  # the last attack's sockets are let go
}
finish() {
  kill -0 "$srv" || { echo "the server died" >&2; tail -30 "$out/server.log" >&2; exit 1; }
  echo "server log: $(wc -l < "$out/server.log") lines"
  [ "$fails" -eq 0 ] || { tail -40 "$out/server.log" >&2; exit 1; }
  echo ok
}
