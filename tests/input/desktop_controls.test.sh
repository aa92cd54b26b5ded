#!/usr/bin/env bash
# The whole program at a desk, headless: in an offline game the pointer steers without a press and
# a mouse button boosts while held; then the keys turn and boost. Enter in the nickname field is
# Play, and F11 makes the window fullscreen.
source "$2/tests/script_env.sh"
run() { wrendal_run "$1" --size 1280x720 --seed 3 --data-dir "$out/data"; }
menu_dump --size 1280x720 --data-dir "$out/data"

python3 - "$out" "$tests" <<'PY'
import sys
out = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from script_env import load, at as at_in
menu = load(f"{out}/menu.json")
def at(name):
    return at_in(menu, name)
open(f"{out}/game.txt", "w").write(f"""\
300 mousedown left {at("offlinebtn")}
320 mouseup left {at("offlinebtn")}
1500 pointer 640 60
2300 dump {out}/up.json
2400 pointer 1200 360
3200 dump {out}/right.json
3300 mousedown right 1200 360
3500 dump {out}/boost.json
3600 mouseup right 1200 360
3800 dump {out}/coast.json
3900 keydown Left
4300 dump {out}/left1.json
4700 dump {out}/left2.json
4800 keyup Left
4850 dump {out}/straight0.json
5000 dump {out}/straight1.json
5400 dump {out}/straight2.json
5500 keydown Space
5700 dump {out}/space.json
5800 keyup Space
6000 dump {out}/spaceup.json
6100 quit
""")
open(f"{out}/play.txt", "w").write(f"""\
300 click 640 330
400 text Ada
500 key Return
700 dump {out}/connecting.json
800 key F11
900 dump {out}/fullscreen.json
1000 quit
""")
PY
run "$out/game.txt"
run "$out/play.txt"

python3 - "$out" <<'PY'
import json, math, sys
out = sys.argv[1]
d = {n: json.load(open(f"{out}/{n}.json")) for n in
     ["up", "right", "boost", "coast", "left1", "left2", "straight0", "straight1", "straight2", "space", "spaceup",
      "connecting", "fullscreen"]}
def own(n):
    o = d[n]["own"]
    assert o and not o["dead"], (n, o)
    return o
def near(a, b, tol):
    return abs((a - b + math.pi) % (2 * math.pi) - math.pi) < tol
# hovering steers: no button is held
assert d["up"]["steer_source"] == "pointer", d["up"]["steer_source"]
assert near(own("up")["wang"], 1.5 * math.pi, 0.15) and near(own("up")["ang"], 1.5 * math.pi, 0.15), own("up")
assert near(own("right")["ang"], 0, 0.15), own("right")
assert not d["up"]["snake_wmd"] and not d["right"]["snake_wmd"]
# a held button boosts, and only while held
assert d["boost"]["snake_wmd"] and own("boost")["sp"] > own("right")["sp"], (own("boost"), own("right"))
assert not d["coast"]["snake_wmd"]
# the left key turns the head the short way round to the left (the angle falls) while held
assert d["left1"]["steer_source"] == "keys"
turned = (own("left1")["ang"] - own("left2")["ang"]) % (2 * math.pi)
assert 0.5 < turned < math.pi, turned
# let go, the snake goes straight on at once (a frame or two of turn at most)
assert near(own("straight0")["ang"], own("straight2")["ang"], 0.15), (own("straight0"), own("straight2"))
assert near(own("straight1")["ang"], own("straight2")["ang"], 1e-9), (own("straight1"), own("straight2"))
assert near(own("straight1")["wang"], own("straight1")["ang"], 1e-9), own("straight1")
assert d["space"]["snake_wmd"] and not d["spaceup"]["snake_wmd"]
# Enter in the nickname field plays online (the web host here never answers: it keeps connecting)
c = d["connecting"]
assert c["connecting"] or c["net"]["waiting_for_sos"], c["net"]
assert not c["buttons"]["playbtn"]["enabled"], c["buttons"]["playbtn"]
assert d["fullscreen"]["window"] == {"w": 1280, "h": 720, "fullscreen": True}, d["fullscreen"]["window"]
assert d["connecting"]["window"]["fullscreen"] is False
print("ok")
PY
