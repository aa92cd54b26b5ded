#!/usr/bin/env bash
# Roles split over processes on loopback: a web host (--role web, token and a static servers file
# from its --config) and game servers (--role game --register). A server with the shared token is
# listed and shows on /status and /status.json (on the admin port, not the public one) with live
# figures while a player plays; one with a
# wrong token is refused; a server that dies without signing off is dropped after its missed beats;
# the token never reaches a log.
set -euo pipefail
build="$1"
here="$(cd "$(dirname "$0")" && pwd)"
out="$(mktemp -d)"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$out"; }
trap cleanup EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"

source "$here/../server_ports.sh"
token="wr-$RANDOM$RANDOM-shared"

echo "127.0.0.9 9999 7   # a server of another region, listed from the file" > "$out/servers.txt"
cat > "$out/web.json" <<EOF
{"role": "web", "web-port": 0, "token": "$token", "servers": "$out/servers.txt", "log": "$out/web.log",
 "log-format": "text"}
EOF
cat > "$out/good.json" <<EOF
{"token": "$token", "heartbeat-ms": 300, "bots": 3, "log-format": "text"}
EOF
cat > "$out/bad.json" <<EOF
{"token": "not-$token", "heartbeat-ms": 300, "log-format": "text"}
EOF

"$build/wrendal-server" --config "$out/web.json" > "$out/web.out" &
pids+=($!)
web="$(printed_port "$out/web.out" "web host")" || { cat "$out/web.log"; exit 1; }
admin="$(printed_port "$out/web.out" "admin")"

"$build/wrendal-server" --role game --config "$out/good.json" --bind 127.0.0.2 --cluster 3 --clusters 1 \
  --servers-per-cluster 1 --game-port 0 --ping-port 0 --register "http://127.0.0.1:$web" \
  --log "$out/good.log" > "$out/good.out" &
good_pid=$!
pids+=($good_pid)
"$build/wrendal-server" --role game --config "$out/bad.json" --bind 127.0.0.3 --clusters 1 \
  --servers-per-cluster 1 --game-port 0 --ping-port 0 --register "http://127.0.0.1:$web" \
  --log "$out/bad.log" > "$out/bad.out" &
pids+=($!)
game1="$(printed_port "$out/good.out" "game server")" || { cat "$out/good.log"; exit 1; }
game2="$(printed_port "$out/bad.out" "game server")" || { cat "$out/bad.log"; exit 1; }
for _ in $(seq 100); do
  grep -q 'event=registered' "$out/good.log" 2>/dev/null && grep -q 'event=register_failed' "$out/bad.log" 2>/dev/null && break
  sleep 0.1
done

python3 - "$web" "$game1" "$game2" "$here" "$admin" <<'PY' || { for f in web good bad; do echo "--- $f"; tail -20 "$out/$f.log"; done; exit 1; }
import json, sys, time, urllib.error, urllib.request
web, game1, game2, here, admin = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], int(sys.argv[5])
sys.path.insert(0, here)
from wire_client import Conn

def get(path, port=admin):
    with urllib.request.urlopen(f"http://127.0.0.1:{port}{path}", timeout=5) as r:
        return r.headers.get("Content-Type"), r.read().decode()

# every server's address and figures are for the operator only
for path in ("/status", "/status.json"):
    try:
        get(path, web)
        sys.exit(f"{path} is served on the public port")
    except urllib.error.HTTPError as e:
        assert e.code == 404, e.code

def servers():
    return {(s["address"], s["port"]): s for s in json.loads(get("/status.json")[1])["servers"]}

s = servers()
assert ("127.0.0.2", game1) in s, s
assert ("127.0.0.3", game2) not in s, "a server with the wrong token is listed"
assert s[("127.0.0.9", 9999)]["source"] == "static", s

# a player on the registered server: the next renewals carry live figures
c = Conn("127.0.0.2", game1)
c.login()
deadline = time.time() + 20
while True:
    for _ in range(50):
        c.read()
    c.send(b"\xfb")  # a ping now and then, as a client does
    g = servers().get(("127.0.0.2", game1))
    if g and g["players"] == 1 and g["bots"] > 0 and g["bytes_out_per_s"] > 0 and g["tick_p99_ms"] > 0:
        break
    assert time.time() < deadline, f"no live figures: {g}"
for key in ("address", "port", "cluster", "source", "players", "capacity", "connections", "bots", "refused",
            "tick_p50_ms", "tick_p99_ms", "bytes_in_per_s", "bytes_out_per_s", "uptime_s", "listed", "seen_ms_ago"):
    assert key in g, (key, g)
assert g["cluster"] == 3 and g["source"] == "registered" and g["listed"] is True, g
assert g["capacity"] >= 1 and g["refused"] >= 0 and g["uptime_s"] > 0, g
assert 0 < g["tick_p50_ms"] <= g["tick_p99_ms"] < 1000, g
assert g["bytes_in_per_s"] >= 0 and g["bytes_out_per_s"] > 0, g
doc = json.loads(get("/status.json")[1])
assert doc["players"] >= 1 and doc["uptime_s"] > 0, doc

kind, html = get("/status")
assert kind.startswith("text/html"), kind
assert '<meta http-equiv="refresh"' in html, html[:300]
assert f"<td>{game1}</td>" in html and "<td>127.0.0.9</td>" in html, html
print("status ok")
PY

# a server that dies without a word is dropped once it has missed its beats (3 x 300 ms)
kill -KILL "$good_pid"
wait "$good_pid" 2>/dev/null || true
python3 - "$admin" "$game1" <<'PY' || { echo "a dead server is still listed"; exit 1; }
import json, sys, time, urllib.request
admin, game1 = int(sys.argv[1]), int(sys.argv[2])
for _ in range(100):
    with urllib.request.urlopen(f"http://127.0.0.1:{admin}/status.json", timeout=5) as r:
        if all(s["port"] != game1 for s in json.loads(r.read())["servers"]):
            sys.exit(0)
    time.sleep(0.1)
sys.exit(1)
PY
grep -q 'event=server_removed .*why="missed its beats"' "$out/web.log" || { cat "$out/web.log"; exit 1; }
grep -q 'event=registration_refused .*why="bad token"' "$out/web.log" || { cat "$out/web.log"; exit 1; }
grep -q 'event=register_failed .*status=403' "$out/bad.log" || { cat "$out/bad.log"; exit 1; }
if grep -q -- "$token" "$out"/*.log "$out"/*.out; then echo "the token is in a log"; exit 1; fi
echo ok
