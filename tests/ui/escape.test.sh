#!/usr/bin/env bash
# Esc backs out of every dialog over the menu, and the pad's B does the same: the settings, the
# server list, the play-offline dialog (a video is ready with the demo adverts) and the skin
# chooser each close, and the menu is back with its buttons enabled.
source "$2/tests/script_env.sh"
run() { wrendal_run "$1" --ads demo --size 1280x720 --data-dir "$out/data"; }
menu_dump --ads demo --size 1280x720 --data-dir "$out/data"

python3 - "$out" "$tests" <<'PY'
import sys
out = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from script_env import load, at as at_in
menu = load(f"{out}/menu.json")
def at(name):
    return at_in(menu, name)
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
