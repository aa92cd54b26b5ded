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
    mocks(out)
    for name, svg in sheets.items():
        p = os.path.join(out, name + ".svg")
        with open(p, "w") as f:
            f.write(svg)
        subprocess.run(["rsvg-convert", p, "-o", p[:-4] + ".png"], check=False)
        print(p[:-4] + ".png")



def _size(name):
    import re
    with open(os.path.join(ART, name), encoding="utf-8") as f:
        m = re.search(r'width="([\d.]+)" height="([\d.]+)"', f.read(600))
    return float(m.group(1)), float(m.group(2))


def menu_mock(px_per_unit=1.5, ww=854, hh=480, side=0.35, play=0.35):
    """The login screen laid out as the game lays it out (units: 480 per screen height)."""
    W, H = int(ww * px_per_unit), int(hh * px_per_unit)
    k = px_per_unit
    cx, cy = ww / 2, hh / 2
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="{W}" height="{H}">',
           f'<g transform="scale({k})">']

    def img(name, x, y, s):
        w, h = _size(name)
        href = render_png(name, w * s * k, h * s * k)
        out.append(f'<image x="{cx + x}" y="{cy + y}" width="{w * s}" height="{h * s}" xlink:href="{href}"/>')
        return w * s, h * s

    img_w, img_h = _size("login_bg.svg")
    out.append(f'<image x="-10" y="-10" width="{ww + 20}" height="{hh + 20}" preserveAspectRatio="none" '
               f'xlink:href="{render_png("login_bg.svg", (ww + 20) * k, (hh + 20) * k)}"/>')
    lw, lh = _size("logo.svg")
    img("logo.svg", -lw * 0.325 / 2, -70 - lh * 0.325, 0.325)
    out.append(f'<rect x="{cx - 110}" y="{cy - 38}" width="220" height="36" rx="4" fill="#ffffff" opacity="0.9"/>'
               f'<text x="{cx}" y="{cy - 14}" font-family="DejaVu Sans" font-size="16" fill="#999" text-anchor="middle">Nickname</text>')
    pw, _ = _size("menu_playonline.svg")
    img("menu_playonline.svg", -pw * play * 10 / 9, 55, play)
    img("menu_playoffline.svg", pw * play / 9, 55, play)
    img("menu_rate.svg", 8 - ww / 2, 8 - hh / 2, side)
    img("menu_selectserver.svg", 8 - ww / 2, 78 - hh / 2, side)
    img("menu_changeskin.svg", 8 - ww / 2, 148 - hh / 2, side)
    sw_, _ = _size("menu_settings.svg")
    img("menu_settings.svg", ww / 2 - sw_ * side - 8, 8 - hh / 2, side)
    out.append("</g></svg>")
    return "\n".join(out)


def offline_mock(px_per_unit=1.5, ww=854, hh=480, s=0.35):
    W, H = int(ww * px_per_unit), int(hh * px_per_unit)
    k = px_per_unit
    cx, cy = ww / 2, hh / 2
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="{W}" height="{H}">',
           f'<g transform="scale({k})"><rect width="{ww}" height="{hh}" fill="#201838"/>']

    def img(name, x, y, sc):
        w, h = _size(name)
        out.append(f'<image x="{cx + x}" y="{cy + y}" width="{w * sc}" height="{h * sc}" '
                   f'xlink:href="{render_png(name, w * sc * k, h * sc * k)}"/>')

    bw, _ = _size("po_smallsnake.svg")
    img("po_smallsnake.svg", -bw * s * 10 / 9, -55, s)
    img("po_bigsnake.svg", bw * s / 9, -55, s)
    dw, _ = _size("po_dontaskagain.svg")
    img("po_dontaskagain.svg", -dw * s / 2, 80, s)
    tw, th = _size("po_startwith.svg")
    ts = 0.7 * 0.65
    img("po_startwith.svg", -tw * ts / 2, -100 - th * ts, ts)
    out.append("</g></svg>")
    return "\n".join(out)


def settings_mock(px_per_unit=1.5, ww=854, hh=480):
    """The three control-mode pictures with a stand-in caption, as the settings dialog shows them."""
    W, H = int(ww * px_per_unit), int(hh * px_per_unit)
    k = px_per_unit
    cx, cy = ww / 2, hh / 2
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="{W}" height="{H}">',
           f'<g transform="scale({k})"><rect width="{ww}" height="{hh}" fill="#201838"/>']
    for name, extra, cap, size, sc, x, op in (("ctl_arrow.svg", 56, "Arrow mode", 35, 0.4, -180, 1),
                                              ("ctl_finger.svg", 30, "Classic mode", 35, 0.4, 0, 0.3),
                                              ("ctl_joystick.svg", 50, "Joystick mode", 45, 0.34, 180, 0.3)):
        w, h = _size(name)
        bw, bh = w * 0.75, h * 0.75 + extra
        x0, y0 = cx + x - bw * sc / 2, cy + 50 - bh * sc
        out.append(f'<g opacity="{op}" transform="translate({x0} {y0}) scale({sc})">'
                   f'<image width="{w * 0.75}" height="{h * 0.75}" xlink:href="{render_png(name, w * 0.75 * sc * k)}"/>'
                   f'<text x="{bw / 2}" y="{bh - 12}" font-family="DejaVu Sans" font-weight="bold" font-size="{size}" '
                   f'fill="#ccffcc" text-anchor="middle">{cap}</text></g>')
    out.append(f'<rect x="{cx - 35}" y="{cy + 150 - 26}" width="70" height="52" rx="24" fill="#56a67b"/>'
               f'<text x="{cx}" y="{cy + 157}" font-family="DejaVu Sans" font-weight="bold" font-size="21" fill="#fff" text-anchor="middle">OK</text>')
    out.append("</g></svg>")
    return "\n".join(out)


def game_mock(zoom=0.6, px_per_unit=1.5, ww=854, hh=480, skins_shown=(38, 9, 23, 40, 15, 4)):
    """Snakes in the arena with their emblems on antennas, at a world zoom, over the floor tile."""
    import math
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import skins as sk
    W, H = int(ww * px_per_unit), int(hh * px_per_unit)
    k = px_per_unit
    tile = render_png("bg_pattern.svg", 512 * zoom * k)
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="{W}" height="{H}">',
           HALO.format(s=16 * zoom * k * 0.25 * 0.6).replace("<filter", "<defs><filter").replace("</filter>", "</filter></defs>"),
           f'<rect width="{W}" height="{H}" fill="#080808"/>',
           f'<g opacity="0.6">']
    t = 512 * zoom * k
    for i in range(int(W / t) + 2):
        for j in range(int(H / t) + 2):
            out.append(f'<image x="{i * t}" y="{j * t}" width="{t}" height="{t}" xlink:href="{tile}"/>')
    out.append("</g>")
    # body patterns of the skins that are shown (colour indices from the head)
    pat = {38: [18], 9: [7, 9] * 5 + [7] + [10] * 9, 23: [16] * 7 + [18] * 7 + [7] * 7, 40: [26],
           15: list(range(9)), 4: [4], 29: [11, 11, 4, 11, 11, 11, 11, 4, 11, 11], 33: [12, 11, 11]}
    for n, skin in enumerate(skins_shown):
        y0 = (n + 0.7) * H / (len(skins_shown) + 0.4)
        facing = 1 if n % 2 == 0 else -1
        head_x = W * (0.62 if facing == 1 else 0.38)
        r = 29 * zoom * k * 0.5 * 2
        step = 8.5 * zoom * k * 1.6
        cols = pat.get(skin, [skin % 9])
        body = []
        for i in range(40):
            x = head_x - facing * i * step
            y = y0 + math.sin(i * 0.25) * 14 * zoom * k
            body.append((x, y))
        for i in reversed(range(len(body))):
            x, y = body[i]
            col = sk.P[cols[i % len(cols)]]
            out.append(f'<circle cx="{x}" cy="{y + r * 0.15}" r="{r * 1.05}" fill="#000" opacity="0.4"/>'
                       f'<circle cx="{x}" cy="{y}" r="{r}" fill="{col}"/>')
        hx, hy = body[0]
        # antenna: 8 links of 4 units trailing behind, then the emblem
        ax = hx - facing * 8 * zoom * k
        tipx = ax - facing * 32 * zoom * k
        out.append(f'<path d="M{ax},{hy} L{tipx},{hy - 6 * zoom * k}" stroke="#ff6813" stroke-width="{6 * zoom * k}" stroke-linecap="round"/>')
        size = 400 * 0.25 * zoom * k
        ang = 180 if facing == 1 else 0
        px_, py_ = tipx, hy - 6 * zoom * k
        href = render_png(f"skin_{skin + 1:02d}.svg", size)
        out.append(f'<g transform="translate({px_} {py_}) rotate({ang}) translate({-0.1 * size} {-0.5 * size})" filter="url(#halo)">'
                   f'<image width="{size}" height="{size}" xlink:href="{href}"/></g>')
        for side in (-1, 1):
            ex, ey = hx + facing * 6 * zoom * k, hy + side * 6.5 * zoom * k
            out.append(f'<circle cx="{ex}" cy="{ey}" r="{6 * zoom * k}" fill="#fff"/>'
                       f'<circle cx="{ex + facing * 1.5 * zoom * k}" cy="{ey}" r="{3.5 * zoom * k}" fill="#000"/>')
    out.append("</svg>")
    return "\n".join(out)


def mocks(out):
    global OUT
    OUT = out
    for name, svg in (("menu_mock", menu_mock()), ("menu_mock_43", menu_mock(ww=640, side=0.245, play=0.28)),
                      ("offline_mock", offline_mock()), ("settings_mock", settings_mock()),
                      ("game_mock_06", game_mock(0.6)), ("game_mock_10", game_mock(1.0)),
                      ("game_mock_035", game_mock(0.35))):
        p = os.path.join(out, name + ".svg")
        with open(p, "w") as f:
            f.write(svg)
        subprocess.run(["rsvg-convert", p, "-o", p[:-4] + ".png"], check=False)
        print(p[:-4] + ".png")


if __name__ == "__main__":
    main()
