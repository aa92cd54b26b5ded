#!/usr/bin/env bash
# Esc backs out of every dialog over the menu, and the pad's B does the same: the settings, the
# server list, the play-offline dialog (a video is ready with the demo adverts) and the skin
# chooser each close, and the menu is back with its buttons enabled.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
run() {
  "$build/wrendal" --headless --ads demo --size 1280x720 --fixed-frame-ms 16 --data-dir "$out/data" \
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
b = json.load(open(f"{out}/menu.json"))["buttons"]
def at(name):
    x, y, w, h = b[name]["rect"]
    return f"{x + w / 2:.1f} {y + h / 2:.1f}"
lines = []
t = 300
for opener, inside, back in [("settingsbtn", "settingsokbtn", "key Escape"),
                             ("selectserverbtn", "selectserversokbtn", "key Escape"),
                             ("offlinebtn", "bigSnakebtn", "key Escape"),
                             ("settingsbtn", "settingsokbtn", "pad down b"),
                             ("skinbtn", "skinokbtn", "key Escape")]:
    lines += [f"{t} click {at(opener)}", f"{t + 1500} dump {out}/open-{opener}-{t}.json",
              f"{t + 1600} {back}", f"{t + 1620} pad up b", f"{t + 5000} dump {out}/shut-{opener}-{t}.json"]
    t += 5200
lines.append(f"{t} quit")
open(f"{out}/esc.txt", "w").write("\n".join(lines) + "\n")
PY
run "$out/esc.txt"

python3 - "$out" <<'PY'
import glob, json, os, sys
out = sys.argv[1]
inside = {"settingsbtn": "settingsokbtn", "selectserverbtn": "selectserversokbtn", "offlinebtn": "bigSnakebtn",
          "skinbtn": "skinokbtn"}
opened = sorted(glob.glob(f"{out}/open-*.json"), key=lambda p: int(p.rsplit("-", 1)[1][:-5]))
assert len(opened) == 5, opened
for p in opened:
    opener = os.path.basename(p).split("-")[1]
    o = json.load(open(p))
    btn = o["buttons"][inside[opener]]
    assert btn["enabled"] and btn["visible"], (p, btn)
    s = json.load(open(p.replace("/open-", "/shut-")))
    btn = s["buttons"][inside[opener]]
    assert not btn["enabled"], (p, "still open", btn)
    assert not s["playing"] and not s["choosing_skin"], p
    for name in ["playbtn", "offlinebtn", "skinbtn", "settingsbtn", "selectserverbtn"]:
        assert s["buttons"][name]["enabled"] and s["buttons"][name]["visible"], (p, name, s["buttons"][name])
print("ok")
PY
