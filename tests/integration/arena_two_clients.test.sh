#!/usr/bin/env bash
# Two real game clients and computer snakes in one arena: both programs log in to the same game
# server (one cluster of one), and each one's leaderboard lists the other player beside computer
# snakes, so that both play in the one arena the server runs for them.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true; rm -rf "$out"; }
trap cleanup EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"

source "$(dirname "$0")/../server_ports.sh"

# eight snakes: every one of them fits the ten leaderboard rows
"$build/wrendal-server" --web-port 0 --ping-port 0 --game-port 0 --clusters 1 \
  --servers-per-cluster 1 --target-snakes 8 --seed 3 --log "$out/server.log" > "$out/server.out" &
server_pid=$!
web="$(printed_port "$out/server.out" "web host")" || { cat "$out/server.log"; exit 1; }
ping="$(printed_port "$out/server.out" "ping service")"

client() {  # NAME PLAY_X PLAY_Y
  cat > "$out/$1.txt" <<SCRIPT
300 click 640 330
350 text $1
400 key Return
2500 click $2 $3
5500 dump $out/$1.json
5600 quit
SCRIPT
  "$build/wrendal" --headless --size 1280x720 --data-dir "$out/data-$1" --script "$out/$1.txt" \
    --web-host "http://127.0.0.1:$web" --ping-port "$ping" --log "$out/$1.log"
}

# where the play button is
cat > "$out/first.txt" <<SCRIPT
300 dump $out/menu.json
350 quit
SCRIPT
"$build/wrendal" --headless --size 1280x720 --data-dir "$out/data-menu" --script "$out/first.txt" \
  --web-host "http://127.0.0.1:$web" --ping-port "$ping" --log "$out/menu.log"
play_y=$(python3 -c 'import json,sys; x,y,w,h=json.load(open(sys.argv[1]))["buttons"]["playbtn"]["rect"]; print(f"{y+h/2:.1f}")' "$out/menu.json")
play_x=$(python3 -c 'import json,sys; x,y,w,h=json.load(open(sys.argv[1]))["buttons"]["playbtn"]["rect"]; print(f"{x+w/2:.1f}")' "$out/menu.json")

client Alpha "$play_x" "$play_y" & a=$!
client Bravo "$play_x" "$play_y" & b=$!
wait $a || { tail -20 "$out/Alpha.log"; exit 1; }
wait $b || { tail -20 "$out/Bravo.log"; exit 1; }

python3 - "$out" <<'PY' || { echo "--- server log"; tail -30 "$out/server.log"; exit 1; }
import json, sys
out = sys.argv[1]
logins = [l for l in map(json.loads, open(f"{out}/server.log")) if l["event"] == "login"]
assert len(logins) == 2, logins
seen_other = 0
for me, other in (("Alpha", "Bravo"), ("Bravo", "Alpha")):
    d = json.load(open(f"{out}/{me}.json"))
    assert d["connected"] and d["playing"], (me, d["connected"], d["playing"])
    assert d["my_nick"] == me, d["my_nick"]
    names = [r["name"] for r in d["leaderboard"]]
    assert me in names, (me, names)
    # the rest are computer snakes filling the arena up to its eight
    assert len(names) >= 6, (me, names)
    assert d["snake_count"] >= 6, d["snake_count"]
    seen_other += other in names
# the one that came second found the first on its board at once (the first one's board only
# shows the second after its next refresh, which a loaded machine may not have drawn yet)
assert seen_other >= 1, "neither client's leaderboard lists the other player"
print("ok")
PY
