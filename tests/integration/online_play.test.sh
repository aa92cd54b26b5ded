#!/usr/bin/env bash
# The whole program online against wrendal-server on loopback, in real time: the play button is
# tapped once the server list and the cluster pings are in; a few seconds later the client must be
# in a game on one of the listed servers, with its own snake moving among others, food around
# and a leaderboard.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true; rm -rf "$out"; }
trap cleanup EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"

source "$(dirname "$0")/../server_ports.sh"

"$build/wrendal-server" --web-port 0 --ping-port 0 --game-port 0 --clusters 2 \
  --servers-per-cluster 1 --target-snakes 40 --seed 7 --log "$out/server.log" > "$out/server.out" &
server_pid=$!
web="$(printed_port "$out/server.out" "web host")" || { cat "$out/server.log"; exit 1; }
ping="$(printed_port "$out/server.out" "ping service")"
[ "$(grep -c '^game server:' "$out/server.out")" = 2 ] || { cat "$out/server.out"; exit 1; }

run() {
  "$build/wrendal" --headless --size 1280x720 --data-dir "$out/data" --script "$1" \
    --web-host "http://127.0.0.1:$web" --ping-port "$ping" --log "$out/client.log" ||
    { cat "$out/client.log"; exit 1; }
}

# where the play button is
cat > "$out/first.txt" <<SCRIPT
300 dump $out/menu.json
350 quit
SCRIPT
run "$out/first.txt"
python3 - "$out" <<'PY'
import json, sys
out = sys.argv[1]
b = json.load(open(f"{out}/menu.json"))["buttons"]["playbtn"]
assert b["enabled"] and b["visible"], b
x, y, w, h = b["rect"]
open(f"{out}/play.txt", "w").write(f"""\
2500 click {x + w / 2:.1f} {y + h / 2:.1f}
5500 dump {out}/game1.json
6500 dump {out}/game2.json
6600 quit
""")
PY
run "$out/play.txt"

python3 - "$out" <<'PY' || { echo "--- client log"; tail -40 "$out/client.log"; echo "--- server log"; tail -20 "$out/server.log"; exit 1; }
import json, math, sys
out = sys.argv[1]
servers = {l.split()[2] for l in open(f"{out}/server.out") if l.startswith("game server:")}
d1 = json.load(open(f"{out}/game1.json"))
d = json.load(open(f"{out}/game2.json"))
assert d["connected"] and d["playing"] and not d["connecting"], {k: d[k] for k in ("connected", "playing", "connecting")}
assert not d["single_player"]
assert d["protocol_version"] == 11, d["protocol_version"]
assert d["net"]["game_server"] in servers, (d["net"]["game_server"], servers)
own = d["own"]
assert own is not None and not own["dead"], own
assert own["sct"] >= 2 and own["length"] > 0, own
assert d["snakes"] >= 2, f"no other snakes in view: {d['snakes']}"
assert d["foods"] > 0, "no food"
assert d["leaderboard"], "no leaderboard"
assert d["rank"] >= 1 and d["snake_count"] >= d["rank"], (d["rank"], d["snake_count"])
# the server moves our snake and the view follows it
a, b = d1["own"], own
assert a["id"] == b["id"]
moved = math.hypot(b["xx"] - a["xx"], b["yy"] - a["yy"])
assert moved > 20, f"own snake moved only {moved}"
assert abs(d["view_xx"] - b["xx"]) < 300 and abs(d["view_yy"] - b["yy"]) < 300, (d["view_xx"], b["xx"])
# (the menu's zoom into the game runs on frame time, which a loaded machine stretches: not checked)
print("ok")
PY
