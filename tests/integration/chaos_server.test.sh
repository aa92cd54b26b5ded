#!/usr/bin/env bash
# The whole program, in real time, against game servers that fail: killed, frozen (SIGSTOP) and
# silent (socket open, nothing sent), in a game and before the setup message "a". Each time the
# player must get a usable menu back within the stated times (10 s of silence in a game; 15 s for
# a connect), with a message where the program gave up, and every stored setting as it was.
# Esc or the Cancel button out of a connect to a silent server brings the menu back at once.
# No computer snakes: the own snake, which nobody steers, must not die before the fault.
set -euo pipefail
build="$1"
src="$2"
out="$(mktemp -d)"
[ -n "${CHAOS_KEEP:-}" ] && echo "keeping $out"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null || true; kill -9 "$p" 2>/dev/null || true; done
  [ -n "${CHAOS_KEEP:-}" ] || rm -rf "$out"
}
trap cleanup EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"

source "$src/tests/server_ports.sh"

# A wrendal-server of one game server on ports of its choosing: its pid in $last, its ports in
# $web, $ping and $game. $1 tag.
start_server() {
  "$build/wrendal-server" --web-port 0 --ping-port 0 --game-port 0 --clusters 1 \
    --servers-per-cluster 1 --bots 0 --seed 3 --log "$out/$1-server.log" > "$out/$1-server.out" &
  last=$!
  pids+=("$last")
  web="$(printed_port "$out/$1-server.out" "web host")" || { cat "$out/$1-server.log" >&2; exit 1; }
  ping="$(printed_port "$out/$1-server.out" "ping service")"
  game="$(printed_port "$out/$1-server.out" "game server")"
}

wait_for() {  # a file the client writes, within $2 seconds
  for _ in $(seq $(( $2 * 10 ))); do [ -s "$1" ] && return 0; sleep 0.1; done
  echo "never appeared: $1" >&2
  return 1
}

# Settings the player chose before; every run starts from a copy and must keep them.
seed_settings() {
  mkdir -p "$out/$1-data"
  printf '{"control_mode": "3", "flipped_controls": "yes", "snakercv": "12", "best_score": "77"}\n' \
    > "$out/$1-data/game.json"
}

# Runs the client in the background, its pid in $last: $1 tag, $2 script, $3 web host port, $4 ping port.
client() {
  seed_settings "$1"
  "$build/wrendal" --headless --size 1280x720 --data-dir "$out/$1-data" --script "$2" \
    --web-host "http://127.0.0.1:$3" --ping-port "$4" --log "$out/$1-client.log" &
  last=$!
  pids+=("$last")
}

# Where the play button is: the menu of a first short run.
seed_settings menu
printf '400 dump %s/menu.json\n450 quit\n' "$out" > "$out/menu.txt"
"$build/wrendal" --headless --size 1280x720 --data-dir "$out/menu-data" --script "$out/menu.txt" \
  --web-host "http://127.0.0.1:1" --log "$out/menu-client.log"
read -r px py cx cy < <(python3 -c 'import json,sys
b=json.load(open(sys.argv[1]))["buttons"]
x,y,w,h=b["playbtn"]["rect"]; X,Y,W,H=b["cancelbtn"]["rect"]; print(x+w/2, y+h/2, X+W/2, Y+H/2)' "$out/menu.json")
play="click $px $py"

# --- silent: a relay between client and game server that stops passing bytes (in a game, then
# before "a"); Esc out of a connect to it; then the 15 s give-up.
start_server a; server_a=$last
echo pass > "$out/control"
python3 "$src/tests/integration/chaos_peer.py" "$game" "$out/control" > "$out/peer.out" &
pids+=($!)
cat > "$out/silent.txt" <<SCRIPT
2500 $play
9000 dump $out/silent-game.json
27000 dump $out/silent-menu.json
27500 $play
30500 key Escape
31500 dump $out/silent-esc.json
32000 $play
34000 dump $out/silent-connecting.json
34500 click $cx $cy
35500 dump $out/silent-cancel.json
36000 $play
54000 dump $out/silent-timeout.json
54100 quit
SCRIPT
# the stand-in web host listens before the client asks it for the list
standin="$(printed_port "$out/peer.out" "web host")"
client silent "$out/silent.txt" "$standin" "$ping"; silent_client=$last

# --- killed in a game (in parallel with the above: other server, other client)
start_server k; server_k=$last
cat > "$out/killed.txt" <<SCRIPT
2500 $play
9000 dump $out/killed-game.json
16000 dump $out/killed-menu.json
16100 quit
SCRIPT
client killed "$out/killed.txt" "$web" "$ping"; killed_client=$last

wait_for "$out/killed-game.json" 30
kill -9 "$server_k"
wait_for "$out/silent-game.json" 30
echo silent > "$out/control"
wait "$killed_client" || { tail -30 "$out/killed-client.log"; exit 1; }
wait "$silent_client" || { tail -30 "$out/silent-client.log"; exit 1; }
kill -9 "$server_a" 2>/dev/null || true

# --- frozen in a game, then frozen before "a"; killed before "a"
start_server f; server_f=$last
cat > "$out/frozen.txt" <<SCRIPT
2500 $play
9000 dump $out/frozen-game.json
27000 dump $out/frozen-menu.json
27500 $play
45000 dump $out/frozen-timeout.json
45100 quit
SCRIPT
client frozen "$out/frozen.txt" "$web" "$ping"; frozen_client=$last
start_server b; server_b=$last
cat > "$out/before.txt" <<SCRIPT
5000 dump $out/before-list.json
6000 $play
24000 dump $out/before-timeout.json
24100 quit
SCRIPT
client before "$out/before.txt" "$web" "$ping"; before_client=$last
wait_for "$out/before-list.json" 30
kill -9 "$server_b"
wait_for "$out/frozen-game.json" 30
kill -STOP "$server_f"
wait "$before_client" || { tail -30 "$out/before-client.log"; exit 1; }
wait "$frozen_client" || { tail -30 "$out/frozen-client.log"; exit 1; }
kill -CONT "$server_f"

python3 - "$out" <<'PY' || { for t in silent killed frozen before; do echo "--- $t client log"; tail -15 "$out/$t-client.log"; done; exit 1; }
import json, sys
out = sys.argv[1]
MENU = ("playbtn", "offlinebtn", "skinbtn", "selectserverbtn", "settingsbtn")
SETTINGS = {"control_mode": "3", "flipped_controls": "yes", "snakercv": "12", "best_score": "77"}

def load(name):
    return json.load(open(f"{out}/{name}.json"))

def in_game(name):
    d = load(name)
    assert d["connected"] and d["playing"] and d["own"] is not None, (name, d["connected"], d["playing"])

def menu_back(name, notice):
    d = load(name)
    state = {k: d[k] for k in ("connected", "connecting", "playing", "jcfr", "dead_mtm", "notice")}
    assert not d["connected"] and not d["connecting"] and not d["playing"], (name, state)
    assert d["jcfr"] == 0 and d["dead_mtm"] == -1, (name, state)
    assert d["notice"] == notice, (name, d["notice"], notice)
    for b in MENU:
        assert d["buttons"][b]["enabled"] and d["buttons"][b]["visible"], (name, b, d["buttons"][b])
    assert not d["buttons"]["cancelbtn"]["visible"], (name, d["buttons"]["cancelbtn"])
    s = d["settings"]
    for k, v in SETTINGS.items():
        assert s.get(k) == v, (name, k, s.get(k))

SILENT_GAME = "The game server stopped answering."
NO_ANSWER = "No game server answered. Play offline or try again."
for g in ("silent-game", "killed-game", "frozen-game"):
    in_game(g)
assert load("before-list")["sos"] == 1
menu_back("silent-menu", SILENT_GAME)
menu_back("silent-esc", None)
c = load("silent-connecting")
assert c["connecting"] and c["buttons"]["cancelbtn"]["enabled"] and c["buttons"]["cancelbtn"]["visible"], c["buttons"]["cancelbtn"]
assert not c["buttons"]["playbtn"]["enabled"]
menu_back("silent-cancel", None)
menu_back("silent-timeout", NO_ANSWER)
menu_back("killed-menu", None)
menu_back("frozen-menu", SILENT_GAME)
menu_back("frozen-timeout", NO_ANSWER)
menu_back("before-timeout", NO_ANSWER)
for t in ("silent", "killed", "frozen", "before"):
    kept = json.load(open(f"{out}/{t}-data/game.json"))
    assert all(kept.get(k) == v for k, v in SETTINGS.items()), (t, kept)
print("ok")
PY
