#!/usr/bin/env bash
# The whole program, in real time, with the web host down. Play pressed while it is down: once it
# is back (a few seconds later) the server list is fetched again and the game starts by itself.
# With no web host at all, the menu comes back after 15 s with a message and the settings kept.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
[ -n "${CHAOS_KEEP:-}" ] && echo "keeping $out"
pids=()
cleanup() { for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done; [ -n "${CHAOS_KEEP:-}" ] || rm -rf "$out"; }
trap cleanup EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"

# The clients are told the web host's address before the server exists, so its ports are held
# here until it binds them: bound, never listening (a connect is refused, as with nothing there),
# with the reuse options that let wrendal-server's own bind share them (a program that asks the
# system for a free port is never given one of them).
python3 -c 'import signal, socket
held = []
for _ in range(3):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
    s.bind(("127.0.0.1", 0))
    held.append(s)
print(*[s.getsockname()[1] for s in held], flush=True)
signal.pause()' > "$out/held" &
pids+=($!)
for _ in $(seq 100); do [ -s "$out/held" ] && break; sleep 0.1; done
read -r web ping never < "$out/held"

seed_settings() {
  mkdir -p "$out/$1-data"
  printf '{"control_mode": "1", "flipped_controls": "no", "snakercv": "5", "best_score": "120"}\n' \
    > "$out/$1-data/game.json"
}
client() {  # $1 tag, $2 script, $3 web host port; pid in $last
  seed_settings "$1"
  "$build/wrendal" --headless --size 1280x720 --data-dir "$out/$1-data" --script "$2" \
    --web-host "http://127.0.0.1:$3" --ping-port "$ping" --log "$out/$1-client.log" &
  last=$!
  pids+=("$last")
}

seed_settings menu
printf '400 dump %s/menu.json\n450 quit\n' "$out" > "$out/menu.txt"
"$build/wrendal" --headless --size 1280x720 --data-dir "$out/menu-data" --script "$out/menu.txt" \
  --web-host "http://127.0.0.1:$never" --log "$out/menu-client.log"
read -r px py < <(python3 -c 'import json,sys
x,y,w,h=json.load(open(sys.argv[1]))["buttons"]["playbtn"]["rect"]; print(x+w/2, y+h/2)' "$out/menu.json")

cat > "$out/back.txt" <<SCRIPT
2500 click $px $py
3000 dump $out/back-waiting.json
16000 dump $out/back-game.json
16100 quit
SCRIPT
client back "$out/back.txt" "$web"; back=$last
cat > "$out/down.txt" <<SCRIPT
2500 click $px $py
20000 dump $out/down-menu.json
20100 quit
SCRIPT
client down "$out/down.txt" "$never"; down=$last

# the web host (and its game server) comes up once the client is waiting for the list
for _ in $(seq 300); do [ -s "$out/back-waiting.json" ] && break; sleep 0.1; done
"$build/wrendal-server" --web-port "$web" --ping-port "$ping" --game-port 0 --clusters 1 \
  --servers-per-cluster 1 --bots 4 --seed 5 --log "$out/server.log" > "$out/server.out" &
pids+=($!)
wait "$back" || { tail -30 "$out/back-client.log"; exit 1; }
wait "$down" || { tail -30 "$out/down-client.log"; exit 1; }

python3 - "$out" <<'PY' || { for t in back down; do echo "--- $t client log"; tail -20 "$out/$t-client.log"; done; exit 1; }
import json, sys
out = sys.argv[1]
SETTINGS = {"control_mode": "1", "flipped_controls": "no", "snakercv": "5", "best_score": "120"}
w = json.load(open(f"{out}/back-waiting.json"))
assert w["sos"] == 0 and not w["connected"], (w["sos"], w["connected"])
g = json.load(open(f"{out}/back-game.json"))
assert g["connected"] and g["playing"] and g["own"] is not None, (g["connected"], g["playing"], g["notice"])
d = json.load(open(f"{out}/down-menu.json"))
assert not d["connecting"] and not d["connected"] and d["jcfr"] == 0, (d["connecting"], d["jcfr"])
assert d["notice"] == "No server list from the game's web host. Play offline or try again.", d["notice"]
for b in ("playbtn", "offlinebtn", "skinbtn", "selectserverbtn", "settingsbtn"):
    assert d["buttons"][b]["enabled"] and d["buttons"][b]["visible"], (b, d["buttons"][b])
for t, dump in (("back", g), ("down", d)):
    assert all(dump["settings"].get(k) == v for k, v in SETTINGS.items()), (t, dump["settings"])
    kept = json.load(open(f"{out}/{t}-data/game.json"))
    assert all(kept.get(k) == v for k, v in SETTINGS.items()), (t, kept)
print("ok")
PY
