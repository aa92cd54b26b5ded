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

read -r web ping game < <(python3 -c 'import socket
s=[socket.socket() for _ in range(3)]
[x.bind(("127.0.0.1",0)) for x in s]
print(*[x.getsockname()[1] for x in s])')
"$build/wrendal-server" --web-port "$web" --ping-port "$ping" --game-port "$game" --clusters 1 \
  --servers-per-cluster 1 --bots 10 --seed 11 --log "$out/server.log" > "$out/server.out" &
srv=$!
for _ in $(seq 100); do grep -q '^game server:' "$out/server.out" 2>/dev/null && break; sleep 0.1; done
grep -q '^game server:' "$out/server.out" || { cat "$out/server.out" "$out/server.log" >&2; exit 1; }

for p in "$web" "$ping" "$game"; do
  backlog=$(ss -Hltn "sport = :$p" | awk '{print $3}' | head -1)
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
