#!/usr/bin/env python3
"""Writes every SVG picture of the game into assets/art/.

    python3 tools/art/make_art.py            # all pictures
    python3 tools/art/make_art.py skin_07    # only the pictures whose name starts with that

The output is committed next to this script and reviewed like any other art.
"""

import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import skins  # noqa: E402
import ui  # noqa: E402

OUT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "art")


def pictures():
    for s in range(44):
        yield f"skin_{s + 1:02d}.svg", lambda s=s: skins.skin_svg(s)
    for name, fn in ui.PICTURES:
        yield name, fn


def main(argv):
    os.makedirs(OUT_DIR, exist_ok=True)
    wanted = argv[1:]
    for name, make in pictures():
        if wanted and not any(name.startswith(w) for w in wanted):
            continue
        with open(os.path.join(OUT_DIR, name), "w", encoding="utf-8") as f:
            f.write(make())
        print("wrote", name)


if __name__ == "__main__":
    main(sys.argv)
