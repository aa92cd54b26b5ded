#!/usr/bin/env bash
# A whole offline game through the real program, headless: tap play offline, steer for a few seconds,
# then let the snake run until it dies (into a computer snake or the arena's edge). The game must be
# populated while it runs, and afterwards the final length is shown, stored as the best, and the
# menu is back.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
run() {
  "$build/wrendal" --headless --size 480x270 --fixed-frame-ms 16 --seed 7 --data-dir "$out/data" \
    --script "$1" --log "$out/log.txt" --web-host http://127.0.0.1:1 || { tail -20 "$out/log.txt"; exit 1; }
}

cat > "$out/first.txt" <<SCRIPT
300 dump $out/menu.json
350 quit
SCRIPT
run "$out/first.txt"

python3 - "$out" <<'PY'
import json, sys
out = sys.argv[1]
x, y, w, h = json.load(open(f"{out}/menu.json"))["buttons"]["offlinebtn"]["rect"]
cx, cy = 240, 135
open(f"{out}/game.txt", "w").write(f"""\
300 click {x + w / 2:.1f} {y + h / 2:.1f}
1000 down 1 {cx} {cy}
1100 move 1 {cx + 60} {cy - 35}
1500 move 1 {cx + 100} {cy}
2000 move 1 {cx + 40} {cy + 60}
2500 up 1 {cx + 40} {cy + 60}
3000 dump {out}/game.json
100000 dump {out}/end.json
100050 quit
""")
PY
run "$out/game.txt"

python3 - "$out" <<'PY'
import json, os, sys
out = sys.argv[1]
g = json.load(open(f"{out}/game.json"))
assert g["playing"] and g["single_player"], (g["playing"], g["single_player"])
assert g["own"] is not None and not g["own"]["dead"], g["own"]
assert g["snakes"] >= 2, f"no computer snakes: {g['snakes']}"
assert g["foods"] > 0, "no food"
assert g["jcfr"] == 1, g["jcfr"]

e = json.load(open(f"{out}/end.json"))
assert not e["playing"] and not e["single_player"], "the game did not end"
assert e["own"] is None and e["snakes"] == 0 and e["foods"] == 0, "the world was not cleared"
assert e["final_score"] >= 10, e["final_score"]
assert e["settings"]["best_score"] == str(int(e["final_score"])), (e["settings"], e["final_score"])
for name in ["playbtn", "offlinebtn", "skinbtn", "settingsbtn"]:
    assert e["buttons"][name]["enabled"] and e["buttons"][name]["visible"], (name, e["buttons"][name])
assert e["jcfr"] == 0 and e["dead_mtm"] == -1
# the best length reached the settings file on disk
stored = json.load(open(f"{out}/data/game.json"))
assert stored["best_score"] == str(int(e["final_score"])), stored
print("ok: final length", e["final_score"])
PY
