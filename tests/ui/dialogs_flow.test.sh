#!/usr/bin/env bash
# The whole program, headless, with the demo advertising stand-in: the settings dialog picks the
# joystick, the skin chooser steps to the next skin, then play offline offers the dialog and a
# rewarded video watched to its end starts the big snake. Button places come from a first run.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
run() {
  "$build/wrendal" --headless --ads demo --size 1280x720 --fixed-frame-ms 16 --data-dir "$out/data" \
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
b = json.load(open(f"{out}/menu.json"))["buttons"]
def at(name):
    x, y, w, h = b[name]["rect"]
    return f"{x + w / 2:.1f} {y + h / 2:.1f}"
for name in ["sfjbtn", "settingsokbtn", "nextskinbtn", "skinokbtn", "bigSnakebtn"]:
    assert not b[name]["enabled"] and not b[name]["visible"], (name, b[name])
open(f"{out}/second.txt", "w").write(f"""\
300 click {at("settingsbtn")}
600 click {at("sfjbtn")}
700 click {at("settingsokbtn")}
1000 click {at("skinbtn")}
2000 click {at("nextskinbtn")}
2200 click {at("skinokbtn")}
4600 dump {out}/back.json
4700 click {at("offlinebtn")}
5100 screenshot {out}/dialog.png
5200 dump {out}/dialog.json
5300 click {at("bigSnakebtn")}
6000 dump {out}/video.json
9500 dump {out}/game.json
9600 quit
""")
PY
run "$out/second.txt"

python3 - "$out" <<'PY'
import json, os, sys
out = sys.argv[1]
back = json.load(open(f"{out}/back.json"))
assert back["control_mode"] == 3, back["control_mode"]
assert back["settings"]["control_mode"] == "3", back["settings"]
assert back["settings"]["snakercv"] == "39", back["settings"]
assert not back["choosing_skin"] and not back["playing"], back
dialog = json.load(open(f"{out}/dialog.json"))
assert not dialog["playing"], "the dialog asks first"
assert dialog["buttons"]["bigSnakebtn"]["enabled"] and dialog["buttons"]["bigSnakebtn"]["visible"], dialog["buttons"]["bigSnakebtn"]
assert os.path.getsize(f"{out}/dialog.png") > 0
video = json.load(open(f"{out}/video.json"))
assert not video["playing"], "no game before the video has been watched"
game = json.load(open(f"{out}/game.json"))
assert game["playing"] and game["single_player"], game
assert game["own"] and game["own"]["sct"] >= 90, game["own"]
assert not game["buttons"]["bigSnakebtn"]["enabled"], "the dialog has closed"
print("ok")
PY
