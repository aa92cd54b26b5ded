#!/usr/bin/env bash
# SIGTERM while a client plays drains the server: it signs its game servers off, turns /readyz to
# 503 and refuses newcomers, while the game in play goes on; when the drain time is up it closes
# every connection and exits 0; the client, dropped, is back at its menu with the play button ready.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
server_pid=""
client_pid=""
cleanup() {
  [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  [ -n "${KEEP:-}" ] || rm -rf "$out"
}
trap cleanup EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"

source "$(dirname "$0")/../server_ports.sh"

"$build/wrendal-server" --web-port 0 --ping-port 0 --game-port 0 --clusters 1 \
  --servers-per-cluster 1 --bots 4 --drain-seconds 3 --log-format text --log "$out/server.log" > "$out/server.out" &
server_pid=$!
web="$(printed_port "$out/server.out" "web host")" || { cat "$out/server.log"; exit 1; }
ping="$(printed_port "$out/server.out" "ping service")"
game="$(printed_port "$out/server.out" "game server")"
admin="$(printed_port "$out/server.out" "admin")"

client() {
  "$build/wrendal" --headless --size 1280x720 --data-dir "$out/data" --script "$1" \
    --web-host "http://127.0.0.1:$web" --ping-port "$ping" --log "$out/client.log"
}
cat > "$out/first.txt" <<SCRIPT
300 dump $out/menu.json
350 quit
SCRIPT
client "$out/first.txt" || { cat "$out/client.log"; exit 1; }
python3 - "$out" <<'PY'
import json, sys
out = sys.argv[1]
x, y, w, h = json.load(open(f"{out}/menu.json"))["buttons"]["playbtn"]["rect"]
# in game by 5.5 s; the test stops the server as soon as that dump is written; then a look every second
lines = [f"2500 click {x + w / 2:.1f} {y + h / 2:.1f}", f"5500 dump {out}/game.json"]
lines += [f"{t} dump {out}/after{t}.json" for t in range(7000, 30001, 1000)]
open(f"{out}/play.txt", "w").write("\n".join(lines) + "\n30100 quit\n")
PY
client "$out/play.txt" &
client_pid=$!
for _ in $(seq 300); do [ -s "$out/game.json" ] && break; sleep 0.1; done
python3 - "$out/game.json" <<'PY' || { tail -30 "$out/client.log"; exit 1; }
import json, sys
d = json.load(open(sys.argv[1]))
assert d["connected"] and d["playing"], {k: d[k] for k in ("connected", "playing", "connecting")}
PY

kill -TERM "$server_pid"
python3 - "$admin" "$game" "$(dirname "$0")/../server" <<'PY' || { tail -20 "$out/server.log"; exit 1; }
import sys, time, urllib.error, urllib.request
admin, game = int(sys.argv[1]), int(sys.argv[2])
sys.path.insert(0, sys.argv[3])
from wire_client import Conn
for _ in range(50):
    try:
        urllib.request.urlopen(f"http://127.0.0.1:{admin}/readyz", timeout=2)
    except urllib.error.HTTPError as e:
        assert e.code == 503, e.code
        break
    time.sleep(0.05)
else:
    sys.exit("/readyz still 200 while draining")
try:
    Conn("127.0.0.1", game, timeout=2).login()
    sys.exit("a newcomer got in while draining")
except (EOFError, OSError):
    pass
PY
grep -q 'event=stopping signal=SIGTERM drain_seconds=3 players=1' "$out/server.log" || { cat "$out/server.log"; exit 1; }
for _ in $(seq 100); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$server_pid" 2>/dev/null; then echo "the server is still running 10 s after SIGTERM"; exit 1; fi
rc=0
wait "$server_pid" || rc=$?
server_pid=""
[ "$rc" = 0 ] || { echo "server exit status $rc"; tail -20 "$out/server.log"; exit 1; }
grep -q 'event=drained players_left=1 seconds=3' "$out/server.log" || { tail -20 "$out/server.log"; exit 1; }
grep -q 'event=stopped connections_closed=1' "$out/server.log" || { tail -20 "$out/server.log"; exit 1; }
grep -q 'event=server_removed .*why="signed off"' "$out/server.log" || { tail -20 "$out/server.log"; exit 1; }

# once the connection is gone the world is empty, and the passage back ends at the menu
python3 - "$out" <<'PY' || { tail -30 "$out/client.log"; exit 1; }
import glob, json, os, sys, time
out = sys.argv[1]
# the game went on through the drain: the dump a second after SIGTERM is still in it
d = json.load(open(f"{out}/after7000.json"))
assert d["connected"], "dropped at once instead of drained"
for _ in range(300):
    dumps = sorted(glob.glob(f"{out}/after*.json"), key=lambda p: int(os.path.basename(p)[5:-5]))
    for p in dumps:
        try:
            d = json.load(open(p))
        except ValueError:
            continue  # being written
        if d["connected"] or d["playing"]:
            continue
        assert not d["connecting"], "the client tries to reconnect by itself"
        assert d["own"] is None and d["snakes"] == 0, (d["own"], d["snakes"])
        if d["dead_mtm"] != -1:
            continue  # the passage back to the menu is still running
        assert d["jcfr"] < 1, d["jcfr"]
        b = d["buttons"]["playbtn"]
        assert b["enabled"] and b["visible"], b
        print("back at the menu in", os.path.basename(p))
        sys.exit(0)
    time.sleep(0.1)
sys.exit("the client never left the game")
PY
