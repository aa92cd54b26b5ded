#!/usr/bin/env bash
# The whole program, headless: a script dumps the state of a 2048x1536 stage and takes a screenshot;
# the layout must match the tablet figures and the picture must not be blank.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
cat > "$out/s.txt" <<SCRIPT
# dump the layout, then a picture of the menu
500 dump $out/d.json
550 screenshot $out/shot.png
600 quit
SCRIPT
"$build/wrendal" --headless --size 2048x1536 --fixed-frame-ms 16 --data-dir "$out/data" \
  --script "$out/s.txt" --log "$out/log.txt" --web-host http://127.0.0.1:1 || { cat "$out/log.txt"; exit 1; }
python3 - "$out" <<'PY'
import json, struct, sys, zlib
out = sys.argv[1]
d = json.load(open(f"{out}/d.json"))
lay = d["layout"]
want = {"force_game_scale": 0.3125, "mww": 640, "mhh": 480, "mww2": 320, "mhh2": 240,
        "bsx": 200, "bsy": 120, "jsx": -230, "jsy": 150, "mmx": 224, "mmy": 144}
bad = {k: (lay[k], v) for k, v in want.items() if abs(lay[k] - v) > 1e-9}
assert not bad, f"layout differs: {bad}"
assert d["time_ms"] >= 500, d["time_ms"]
for key in ["frame", "playing", "connecting", "connected", "single_player", "choosing_skin", "jcfr",
            "dead_mtm", "final_score", "control_mode", "flipped_controls", "lang", "settings", "buttons"]:
    assert key in d, f"dump lacks {key}"

# the screenshot is a real PNG of the stage with more than one colour in it
png = open(f"{out}/shot.png", "rb").read()
assert png[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
w, h = struct.unpack(">II", png[16:24])
assert (w, h) == (2048, 1536), (w, h)
pos, idat = 8, b""
while pos < len(png):
    n, kind = struct.unpack(">I4s", png[pos:pos + 8])
    if kind == b"IDAT":
        idat += png[pos + 8:pos + 8 + n]
    pos += 12 + n
raw = zlib.decompress(idat)
bpp = 4 if png[25] == 6 else 3
stride = w * bpp
prev = bytearray(stride)
colours = set()
for y in range(h):
    f = raw[y * (stride + 1)]
    line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    prev = line
    if y % 61 == 0:
        for x in range(0, w, 37):
            colours.add(bytes(line[x * bpp:x * bpp + 3]))
assert len(colours) > 4, f"screenshot looks blank: {len(colours)} colours"
print("ok")
PY
