#!/usr/bin/env bash
# Windows of any size and shape, through the whole program headless. A resize in the menu, and one
# in the middle of an offline game, lay everything out as a fresh start at the new size does; a
# tall 720 x 1280 menu keeps every button and the logo on screen and clear of each other.
source "$2/tests/script_env.sh"
run() { wrendal_run "$2" --size "$1" --seed 5 --data-dir "$out/$3"; }  # size, script, data folder

cat > "$out/fresh.txt" <<SCRIPT
1000 dump $out/DIR/menu.json
1050 quit
SCRIPT
for size in 1920x1080 1600x900 720x1280 720x720; do
  mkdir -p "$out/$size"
  sed "s|DIR|$size|" "$out/fresh.txt" > "$out/fresh-$size.txt"
  run "$size" "$out/fresh-$size.txt" "data-$size"
done

python3 - "$out" "$tests" <<'PY'
import sys
out = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from script_env import load, at as at_in
def at(size, name):
    return at_in(load(f"{out}/{size}/menu.json"), name)
# the same game at 1600 x 900 from the start, and grown into it from 1280 x 720 by way of 1920 x 1080
open(f"{out}/game-fresh.txt", "w").write(f"""\
1100 click {at("1600x900", "offlinebtn")}
4000 dump {out}/game-fresh.json
4050 quit
""")
open(f"{out}/game-resized.txt", "w").write(f"""\
300 resize 1920 1080
1000 dump {out}/menu-resized.json
1100 click {at("1920x1080", "offlinebtn")}
2500 resize 1600 900
4000 dump {out}/game-resized.json
4050 quit
""")
PY
run 1600x900 "$out/game-fresh.txt" game-fresh
run 1280x720 "$out/game-resized.txt" game-resized

python3 - "$out" "$tests" <<'PY'
import sys
out = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import script_env
def load(p):
    return script_env.load(f"{out}/{p}")
def same(a, b, what):
    assert a["window"] == b["window"], (what, a["window"], b["window"])
    for k, v in b["layout"].items():
        assert abs(a["layout"][k] - v) < 1e-6, (what, k, a["layout"][k], v)
    for name, want in b["buttons"].items():
        got = a["buttons"][name]
        assert got["enabled"] == want["enabled"] and got["visible"] == want["visible"], (what, name, got, want)
        for g, w in zip(got["rect"], want["rect"]):
            assert abs(g - w) < 0.05, (what, name, got["rect"], want["rect"])
    for k in ["scale", "logo", "nick"]:
        for g, w in zip(a["menu"][k] if k != "scale" else [a["menu"][k]], b["menu"][k] if k != "scale" else [b["menu"][k]]):
            assert abs(g - w) < 0.05, (what, k, a["menu"][k], b["menu"][k])
same(load("menu-resized.json"), load("1920x1080/menu.json"), "menu")
g = load("game-resized.json")
assert g["playing"] and g["single_player"] and g["own"], "the game goes on through the resize"
same(g, load("game-fresh.json"), "game")

# landscape keeps the figures of the screen: the menu is not scaled
assert load("1920x1080/menu.json")["menu"]["scale"] == 1
for size in ["720x1280", "720x720"]:
    m = load(f"{size}/menu.json")
    W, H = map(int, size.split("x"))
    assert m["menu"]["scale"] < 1, m["menu"]
    rects = {n: b["rect"] for n, b in m["buttons"].items() if b["visible"]}
    # the settings button's touch area reaches 16 layout units past its picture, at any menu scale
    pad = 16 / m["layout"]["force_game_scale"]
    x, y, w, h = rects["settingsbtn"]
    rects["settingsbtn"] = [x + pad, y + pad, w - 2 * pad, h - 2 * pad]
    rects["logo"] = m["menu"]["logo"]
    rects["nick"] = m["menu"]["nick"]
    for n, (x, y, w, h) in rects.items():
        assert w > 0 and h > 0 and x >= 0 and y >= 0 and x + w <= W and y + h <= H, (size, n, (x, y, w, h))
    # the field's bounds take in its shadow, which the landscape menu lets touch the logo too; a
    # square window shows the 4:3 menu, where the logo's glow margin reaches the left column
    names = sorted(n for n in rects if n != "nick") if size == "720x1280" else []
    for i, a in enumerate(names):
        for b in names[i + 1:]:
            ax, ay, aw, ah = rects[a]
            bx, by, bw, bh = rects[b]
            apart = ax + aw <= bx or bx + bw <= ax or ay + ah <= by or by + bh <= ay
            assert apart, (size, "overlap", a, rects[a], b, rects[b])
print("ok")
PY
