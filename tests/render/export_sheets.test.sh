#!/usr/bin/env bash
# The whole program, headless, with --export-sheets: every sheet is written as a 2048 x 2048 PNG and
# sheets.json gives each named picture's region, inside its sheet and never overlapping another.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
"$build/wrendal" --headless --fixed-frame-ms 16 --exit-after-frames 3 --data-dir "$out/data" \
  --export-sheets "$out/sheets" --log "$out/log.txt" --web-host http://127.0.0.1:1 || { cat "$out/log.txt"; exit 1; }
python3 - "$out" <<'PY'
import json, os, struct, sys
out = sys.argv[1]
recs = json.load(open(f"{out}/sheets/sheets.json"))["records"]
sheets = {r["sheet"] for r in recs.values()}
for s in sheets:
    png = open(f"{out}/sheets/sheet{s}.png", "rb").read()
    assert png[:8] == b"\x89PNG\r\n\x1a\n", f"sheet{s}.png is not a PNG"
    assert struct.unpack(">II", png[16:24]) == (2048, 2048), f"sheet{s}.png size"
want = {"kmc_0_0": (64, 64), "kmc_28_6": (64, 64), "kmc_add_0": (96, 96), "food_0": (70, 70),
        "prey_0": (80, 80), "ksmc": (110, 110), "bgp": (518, 518), "border": (60, 12)}
for name, (w, h) in want.items():
    assert name in recs, f"no record {name}"
    assert (recs[name]["w"], recs[name]["h"]) == (w, h), (name, recs[name])
for c in range(32, 127):
    assert f"char_{c}" in recs, f"no glyph {c}"
by_sheet = {}
for name, r in recs.items():
    assert 0 <= r["x"] and 0 <= r["y"] and r["x"] + r["w"] <= 2048 and r["y"] + r["h"] <= 2048, (name, r)
    by_sheet.setdefault(r["sheet"], []).append((name, r))
for s, rs in by_sheet.items():
    rs.sort(key=lambda t: t[1]["x"])
    for i, (a, ra) in enumerate(rs):
        for b, rb in rs[i + 1:]:
            if rb["x"] >= ra["x"] + ra["w"]:
                break
            apart = ra["y"] + ra["h"] <= rb["y"] or rb["y"] + rb["h"] <= ra["y"]
            assert apart, f"{a} and {b} overlap on sheet {s}"
print("ok")
PY
