#!/usr/bin/env python3
"""Contact sheets for looking at the art: python3 tools/art/preview.py OUT_DIR

Writes SVG sheets that embed the pictures of assets/art and renders them with rsvg-convert
(Debian package librsvg2-bin) when it is installed. The skins are shown the way the game shows
them: turned with the antenna (180 degrees while the snake faces right), with the dark halo, at
the small sizes they have in play.
"""

import os
import subprocess
import sys

ART = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "art"))

HALO = ('<filter id="halo" x="-30%" y="-30%" width="160%" height="160%">'
        '<feGaussianBlur in="SourceAlpha" stdDeviation="{s}" result="b"/>'
        '<feMerge><feMergeNode in="b"/><feMergeNode in="b"/><feMergeNode in="SourceGraphic"/></feMerge></filter>')


OUT = "/tmp/art-preview"


def render_png(name, w, h=None):
    """rsvg only loads images next to the sheet, so each picture is rendered into the sheet's folder."""
    png = f"{name[:-4]}_{w}.png"
    cmd = ["rsvg-convert", "-w", str(int(w))] + (["-h", str(int(h))] if h else []) + \
        [os.path.join(ART, name), "-o", os.path.join(OUT, png)]
    subprocess.run(cmd, check=True)
    return png


def skin_sheet(size, cols, halo_std, bg="#0d0f16"):
    pad = size // 3 + 6
    rows = (44 + cols - 1) // cols
    w, h = cols * (size + pad) + pad, rows * (size + pad + 12) + pad
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="{w}" height="{h}">',
           f'<defs>{HALO.format(s=halo_std)}</defs><rect width="{w}" height="{h}" fill="{bg}"/>']
    for i in range(44):
        x = pad + (i % cols) * (size + pad)
        y = pad + (i // cols) * (size + pad + 12)
        href = render_png(f"skin_{i + 1:02d}.svg", size)
        out.append(f'<g transform="rotate(180 {x + size / 2} {y + size / 2})" filter="url(#halo)">'
                   f'<image x="{x}" y="{y}" width="{size}" height="{size}" xlink:href="{href}"/></g>')
        if size >= 60:
            out.append(f'<text x="{x + size / 2}" y="{y + size + 10}" font-family="DejaVu Sans" font-size="10" '
                       f'fill="#8890a0" text-anchor="middle">skin {i} / skin_{i + 1:02d}</text>')
    out.append("</svg>")
    return "\n".join(out)


def pictures_sheet(names, scale, bg="#201838"):
    import re
    items = []
    for n in names:
        with open(os.path.join(ART, n), encoding="utf-8") as f:
            head = f.read(400)
        m = re.search(r'width="([\d.]+)" height="([\d.]+)"', head)
        items.append((n, float(m.group(1)) * scale, float(m.group(2)) * scale))
    w = int(max(i[1] for i in items) + 40)
    h = int(sum(i[2] + 30 for i in items) + 20)
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="{w}" height="{h}">',
           f'<rect width="{w}" height="{h}" fill="{bg}"/>']
    y = 20
    for n, iw, ih in items:
        out.append(f'<text x="20" y="{y + 10}" font-family="DejaVu Sans" font-size="11" fill="#aab">{n}</text>')
        out.append(f'<image x="20" y="{y + 16}" width="{iw}" height="{ih}" xlink:href="{render_png(n, iw, ih)}"/>')
        y += ih + 30
    out.append("</svg>")
    return "\n".join(out)


def main():
    global OUT
    OUT = out = sys.argv[1] if len(sys.argv) > 1 else OUT
    os.makedirs(out, exist_ok=True)
    sheets = {
        "skins_big": skin_sheet(110, 11, 4),
        "skins_48": skin_sheet(48, 11, 2),
        "skins_32": skin_sheet(32, 11, 1.4),
    }
    for name, svg in sheets.items():
        p = os.path.join(out, name + ".svg")
        with open(p, "w") as f:
            f.write(svg)
        subprocess.run(["rsvg-convert", p, "-o", p[:-4] + ".png"], check=False)
        print(p[:-4] + ".png")


if __name__ == "__main__":
    main()
