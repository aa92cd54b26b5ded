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
stride = len(raw) // h
colours = set()
for y in range(0, h, 97):
    row = raw[y * stride + 1:(y + 1) * stride]
    for x in range(0, len(row) - 4, 4 * 89):
        colours.add(bytes(row[x:x + 3]))
assert len(colours) > 4, f"screenshot looks blank: {len(colours)} colours"
print("ok")
PY
