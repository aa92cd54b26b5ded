#!/usr/bin/env bash
# The whole program, headless, played through its menu as a person would: tap the nickname field,
# type a name with a stray character in it, tap play offline (Enter would be Play online); the game
# must start under that name with the menu buttons put away. The button places come from a first run's state dump.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
run() {
  "$build/wrendal" --headless --size 1280x720 --fixed-frame-ms 16 --data-dir "$out/data" \
    --script "$1" --log "$out/log.txt" --web-host http://127.0.0.1:1 || { cat "$out/log.txt"; exit 1; }
}

cat > "$out/first.txt" <<SCRIPT
300 dump $out/menu.json
350 quit
SCRIPT
run "$out/first.txt"

python3 - "$out" <<'PY'
import json, sys
out = sys.argv[1]
d = json.load(open(f"{out}/menu.json"))
b = d["buttons"]
for name in ["playbtn", "offlinebtn", "selectserverbtn", "gamecenterbtn", "skinbtn", "settingsbtn"]:
    assert b[name]["enabled"] and b[name]["visible"], (name, b[name])
assert not b["sharebtn"]["visible"] and not b["savemsgbtn"]["visible"], b
x, y, w, h = b["offlinebtn"]["rect"]
# the nickname field is 20 layout units (30 stage pixels) above the middle of the 1280 x 720 stage
open(f"{out}/second.txt", "w").write(f"""\
300 click 640 330
350 text Coil\u00e9d Cobra
400 key Backspace
450 pointer 10 10
500 click {x + w / 2:.1f} {y + h / 2:.1f}
600 dump {out}/game.json
650 quit
""")
PY
run "$out/second.txt"

python3 - "$out" <<'PY'
import json, sys
out = sys.argv[1]
d = json.load(open(f"{out}/game.json"))
assert d["playing"] and d["single_player"], (d["playing"], d["single_player"])
assert d["my_nick"] == "Coild Cobr", repr(d["my_nick"])
for name in ["playbtn", "offlinebtn", "selectserverbtn", "gamecenterbtn", "skinbtn", "settingsbtn"]:
    assert not d["buttons"][name]["enabled"], name
print("ok")
PY
