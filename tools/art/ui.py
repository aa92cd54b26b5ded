"""Interface pictures: background tile, login background, logo, menu and dialog buttons, controls.

Sizes follow how the game uses each picture (the game scales most of them by 0.35 into a
layout 480 units high), so labels are drawn big and bold enough to read after that.
"""

import math

from skins import OUT, P, Ctx
from svgkit import (Rand, blur_filter, move_path, circle, darken, document, el, ellipse, fmt, g, glow_filter,
                    lighten, linear, mix, path, polygon, pts, radial, regular_points, rrect, star, text)

FONT = "DejaVu Sans"
NEON_CYAN = "#3cf2ff"
NEON_PINK = "#ff3fd2"
NEON_GREEN = "#5dff8a"
NEON_VIOLET = "#a070ff"
NEON_GOLD = "#ffc846"


# ---------------------------------------------------------------------------------------------
# Snakes drawn the way the game draws them: a chain of shaded discs, head last, with eyes.


def sample_curve(fn, step, t0=0.0, t1=1.0, fine=2000):
    """Points along fn(t) spaced `step` apart, from t0 to t1."""
    out = [fn(t0)]
    acc = 0.0
    px, py = out[0]
    for i in range(1, fine + 1):
        x, y = fn(t0 + (t1 - t0) * i / fine)
        acc += math.hypot(x - px, y - py)
        px, py = x, y
        if acc >= step:
            out.append((x, y))
            acc = 0.0
    return out


def snake(c, points, r, colours, eyes=True, glow=False, shadow=True):
    """points from tail to head; colours repeat along the body from the head."""
    n = len(points)
    b = ""
    fills = {}
    if glow:
        fid = c.glow(r * 0.6)
        b += g("".join(circle(x, y, r * 1.25, fill=colours[(n - 1 - i) % len(colours)], opacity=0.35)
                       for i, (x, y) in enumerate(points)), filter=fid)
    for i, (x, y) in enumerate(points):
        col = colours[(n - 1 - i) % len(colours)]
        if col not in fills:
            fills[col] = c.ball(col, 0.45, 0.45, 0.5, 0.3)
        if shadow:
            b += circle(x, y + r * 0.15, r * 1.04, fill="#000000", opacity=0.45)
        b += circle(x, y, r, fill=fills[col])
    if eyes and n >= 2:
        (x0, y0), (x1, y1) = points[-2], points[-1]
        a = math.atan2(y1 - y0, x1 - x0)
        for side in (-1, 1):
            ex = x1 + math.cos(a) * r * 0.35 + math.cos(a + side * math.pi / 2) * r * 0.5
            ey = y1 + math.sin(a) * r * 0.35 + math.sin(a + side * math.pi / 2) * r * 0.5
            b += circle(ex, ey, r * 0.36, fill="#ffffff")
            b += circle(ex + math.cos(a) * r * 0.12, ey + math.sin(a) * r * 0.12, r * 0.2, fill="#000000")
    return b


def wave_path(x0, y0, x1, y1, amp, waves, phase=0.0):
    dx, dy = x1 - x0, y1 - y0
    L = math.hypot(dx, dy)
    nx, ny = -dy / L, dx / L

    def f(t):
        s = math.sin(t * waves * 2 * math.pi + phase) * amp
        return x0 + dx * t + nx * s, y0 + dy * t + ny * s
    return f


def food(c, x, y, r, col, glow_id):
    return (circle(x, y, r * 2.6, fill=col, opacity=0.22, filter=glow_id)
            + circle(x, y, r, fill=lighten(col, 0.35)))


# ---------------------------------------------------------------------------------------------
# Lettering


def neon_text(c, x, y, s, size, colour, core="#ffffff", outline=True, anchor="middle", glow=True):
    b = ""
    if glow:
        b += text(x, y, s, size, colour, anchor=anchor, family=FONT, opacity=0.85, filter=c.glow(size * 0.12),
                  stroke=colour, stroke_width=size * 0.08, stroke_linejoin="round")
    if outline:
        b += text(x, y, s, size, OUT, anchor=anchor, family=FONT, stroke=OUT, stroke_width=size * 0.16,
                  stroke_linejoin="round")
    b += text(x, y, s, size, core, anchor=anchor, family=FONT)
    return b


# A neon-tube alphabet for the name: single strokes, baseline at y = 0, x from 0 to the advance.
LETTERS = {
    "W": ("M0,-200 L42,0 L85,-150 L128,0 L170,-200", 170),
    "r": ("M0,0 V-140 M0,-78 C4,-122 32,-142 74,-140", 74),
    "e": ("M4,-70 H118 C118,-112 94,-140 61,-140 C24,-140 4,-108 4,-70 C4,-30 26,0 62,0 C88,0 106,-12 116,-32", 120),
    "n": ("M0,0 V-140 M0,-92 C4,-124 28,-140 58,-140 C90,-140 108,-120 108,-90 V0", 108),
    "d": ("M118,-214 V0 M118,-70 C118,-30 94,0 60,0 C24,0 2,-30 2,-70 C2,-110 24,-140 60,-140 C94,-140 118,-110 118,-70", 118),
    "a": ("M118,-140 V0 M118,-70 C118,-30 94,0 60,0 C24,0 2,-30 2,-70 C2,-110 24,-140 60,-140 C94,-140 118,-110 118,-70", 118),
    "l": ("M0,-214 V-30 C0,-10 10,0 28,0", 28),
}


def word_paths(word, x, y, scale, gap=44):
    """The word as tube strokes, each letter its own path; returns (list of d, width)."""
    out = []
    cx = 0.0
    for ch in word:
        d, adv = LETTERS[ch]
        out.append(move_path(d, scale, x + cx * scale, y))
        cx += adv + gap
    return out, (cx - gap) * scale


def word_width(word, scale, gap=44):
    return (sum(LETTERS[ch][1] for ch in word) + gap * (len(word) - 1)) * scale


def neon_word(c, word, x, y, scale, tube, colours):
    """colours: a gradient across the word, left to right."""
    w = word_width(word, scale)
    grad_id = c._id("wg")
    c.defs.append(linear(grad_id, [(i / (len(colours) - 1), col) for i, col in enumerate(colours)],
                         x, 0, x + w, 0, units="userSpaceOnUse"))
    grad = f"url(#{grad_id})"
    letters, _ = word_paths(word, x, y, scale)
    sw = tube
    common = dict(fill="none", stroke_linecap="round", stroke_linejoin="round")
    halo = "".join(path(d, stroke=grad, stroke_width=sw * 2.2, opacity=0.6, **common) for d in letters)
    dark = "".join(path(d, stroke=OUT, stroke_width=sw * 1.4, **common) for d in letters)
    tubes = "".join(path(d, stroke=grad, stroke_width=sw, **common) for d in letters)
    cores = "".join(path(d, stroke="#ffffff", stroke_width=sw * 0.3, opacity=0.85, **common) for d in letters)
    return g(halo, filter=c.glow(tube * 0.9)) + dark + tubes + cores


# ---------------------------------------------------------------------------------------------
# Background tile: dark hexagon scales. 7 columns of 73.14 px and 4 double rows of 128 px repeat
# exactly every 512 px, so the tile wraps without a seam.


def hex_tile(size=512, cols=7, rows=4, seed=5, base="#141826"):
    c = Ctx(size, size)
    w = size / cols            # centre-to-centre across
    v = size / (rows * 2)      # row pitch
    r = v / 1.5                # hexagon circumradius (pointy top)
    rx = w / 2                 # half width
    rnd = {}
    R = Rand(seed)
    for j in range(rows * 2):
        for i in range(cols):
            rnd[(i, j)] = (R.uniform(-1, 1), R.next())
    fills = [c.grad([(0, "#2a3046"), (0.6, "#1c2133"), (1, "#151928")], 0.2, 0, 0.8, 1),
             c.grad([(0, "#2c2f4c"), (0.6, "#1e2036"), (1, "#16182a")], 0.2, 0, 0.8, 1),
             c.grad([(0, "#282f44"), (0.6, "#1a2132"), (1, "#141a26")], 0.2, 0, 0.8, 1)]
    defs_hex = el("polygon", id="hx", points=pts([(0, -r + 2.5), (rx - 2.2, -r / 2 + 1.3), (rx - 2.2, r / 2 - 1.3),
                                                   (0, r - 2.5), (-rx + 2.2, r / 2 - 1.3), (-rx + 2.2, -r / 2 + 1.3)]))
    c.defs.append(defs_hex)
    body = el("rect", width=size, height=size, fill="#07080d")
    cells = ""
    for j in range(-1, rows * 2 + 1):
        for i in range(-1, cols + 1):
            x = i * w + (w / 2 if j % 2 else 0)
            y = j * v
            k = rnd[(i % cols, j % (rows * 2))]
            op = 0.82 + 0.18 * k[1]
            fill = fills[int(k[1] * 3) % 3]
            cells += el("use", xlink__href="#hx", x=fmt(x), y=fmt(y), fill=fill, opacity=fmt(op))
            # a faint lit rim on the upper edges, like a scale catching light
            cells += path(f"M{fmt(x - rx + 4)},{fmt(y - r / 2 + 2)} L{fmt(x)},{fmt(y - r + 4)} L{fmt(x + rx - 4)},{fmt(y - r / 2 + 2)}",
                          fill="none", stroke="#3a4462", stroke_width=2, opacity=fmt(0.5 + 0.3 * k[0]),
                          stroke_linecap="round")
    body += cells
    return document(size, size, c.defs, body, "Arena floor: hexagon scales (tiles seamlessly)")


# ---------------------------------------------------------------------------------------------
# Login background and load screen


def arena_backdrop(c, w, h, seed, snakes=True, dim=1.0, lights=70, hexr=26):
    """Night arena: tiled scales fading into a violet haze, food lights and snakes at the edges."""
    b = el("rect", width=w, height=h, fill="#06060c")
    # hex floor drawn directly (not via <image>, so the picture stands alone)
    hw = hexr * math.sqrt(3)
    # every cell that touches the canvas as one path: librsvg fills that in a few milliseconds,
    # where a repeating pattern of the same cells took it hundreds
    corners = [(0, -hexr + 2), (hw / 2 - 2, -hexr / 2 + 1), (hw / 2 - 2, hexr / 2 - 1), (0, hexr - 2),
               (-hw / 2 + 2, hexr / 2 - 1), (-hw / 2 + 2, -hexr / 2 + 1)]
    cells = []
    for j in range(-1, int(h / (hexr * 1.5)) + 2):
        x0 = hw / 2 if j % 2 else 0
        for i in range(-1, int(w / hw) + 2):
            x, y = x0 + i * hw, j * hexr * 1.5
            cells.append("M" + " ".join(f"{fmt(x + px)},{fmt(y + py)}" for px, py in corners) + "Z")
    b += path("".join(cells), fill="#1d2034", opacity=fmt(0.9 * dim))
    vign = c._id("vg")
    c.defs.append(radial(vign, [(0, "#2a1650", 0.55), (0.55, "#0a0818", 0.35), (1, "#000000", 0.92)],
                         cx=0.5, cy=0.45, r=0.75))
    b += el("rect", width=w, height=h, fill=f"url(#{vign})")
    R = Rand(seed)
    fg = c.glow(7)
    glows = ""
    palette = [P[i] for i in (0, 2, 3, 4, 5, 6, 7, 8, 12, 14, 18, 23, 26)]
    for i in range(lights):
        x, y = R.uniform(0, w), R.uniform(0, h)
        # keep the middle quiet for the logo and the buttons
        if abs(x - w / 2) < w * 0.28 and abs(y - h / 2) < h * 0.34:
            continue
        col = R.choice(palette)
        r = R.uniform(3, 8)
        glows += circle(fmt(x), fmt(y), fmt(r * 2.2), fill=col, opacity=0.3)
        glows += circle(fmt(x), fmt(y), fmt(r), fill=lighten(col, 0.4), opacity=0.9)
    b += g(glows, filter=fg)
    if snakes:
        # along the edges only: the middle belongs to the logo, the nickname and the play buttons
        s1 = sample_curve(lambda t: (-60 + t * 400, 610 - 50 * math.sin(t * 3.4) - t * 20), 17)
        b += snake(c, s1, 24, [P[7], P[7], P[9], P[9]], glow=True)
        s2 = sample_curve(lambda t: (w + 40 - t * 250, 190 + 45 * math.sin(t * 4.0 + 0.5) - t * 10), 15)
        b += snake(c, s2, 21, [P[18]] * 3 + [P[25]] * 3, glow=True)
        s3 = sample_curve(lambda t: (w - 80 + 90 * math.cos(t * 5.2), h + 40 - t * 260), 13)
        b += snake(c, s3, 17, [P[8], P[0]], glow=True)
        s4 = sample_curve(lambda t: (-30 + 190 * t, 330 + 70 * t + 30 * math.sin(t * 6)), 12)
        b += snake(c, s4, 15, [P[23]] * 2 + [P[9]], glow=True)
    return b


def login_bg():
    w, h = 1136, 640
    c = Ctx(w, h)
    body = arena_backdrop(c, w, h, seed=11)
    return document(w, h, c.defs, body, "Login background")


def loadscreen():
    w, h = 1136, 640
    c = Ctx(w, h)
    # black at the edges, so it sits on the black full-screen backing at any window size
    edge = c._id("ed")
    c.defs.append(radial(edge, [(0, "#000000", 0), (0.62, "#000000", 0.2), (0.92, "#000000", 1)],
                         cx=0.5, cy=0.5, r=0.6))
    body = arena_backdrop(c, w, h, seed=23, snakes=False, dim=0.7)
    body += el("rect", width=w, height=h, fill=f"url(#{edge})")
    body += logo_group(c, w / 2, 300, 0.55)
    # a ring of food lights, brightest at the top, like a spinner caught mid-turn
    halos, dots = "", ""
    for i in range(10):
        a = -math.pi / 2 + i * 2 * math.pi / 10
        col = [P[i] for i in (7, 5, 18, 3, 2, 23, 14, 0, 8, 6)][i]
        fade = 1.0 - i * 0.075
        x, y = w / 2 + 38 * math.cos(a), 430 + 38 * math.sin(a)
        halos += circle(fmt(x), fmt(y), 11, fill=col, opacity=fmt(0.5 * fade))
        dots += circle(fmt(x), fmt(y), 6, fill=lighten(col, 0.4), opacity=fmt(fade))
    body += g(halos, filter=c.glow(6)) + dots
    body += neon_text(c, w / 2, 530, "Loading…", 34, NEON_VIOLET)
    return document(w, h, c.defs, body, "Load screen")


# ---------------------------------------------------------------------------------------------
# Logo


def logo_group(c, cx, baseline, scale):
    """The name in neon tubes, with a snake gliding under it; cx is the centre, baseline the letters' foot."""
    word = "Wrendal"
    ww = word_width(word, scale)
    x0 = cx - ww / 2
    b = ""
    # the snake under the name, head at the right looking up at the letters
    pts_ = sample_curve(wave_path(x0 - 40 * scale, baseline + 70 * scale, x0 + ww + 20 * scale,
                                  baseline + 50 * scale, 22 * scale, 1.6, phase=0.6), 16 * scale)
    b += snake(c, pts_, 27 * scale, [NEON_GREEN] * 3 + ["#2ee6c0"] * 3, glow=True)
    b += neon_word(c, word, x0, baseline, scale, 30 * scale, [NEON_CYAN, "#8a7cff", NEON_PINK])
    return b


def logo():
    w, h = 1200, 400
    c = Ctx(w, h)
    body = logo_group(c, w / 2, 258, 1.0)
    return document(w, h, c.defs, body, "Wrendal")


def icon():
    """The program's icon: a snake coiled round a pellet on the arena's dark blue, in a rounded square."""
    w = h = 256
    c = Ctx(w, h)
    body = rrect(8, 8, 240, 240, 52, fill=c.vert("#1d2142", "#0b0d1e"), stroke=NEON_CYAN, stroke_width=6)
    body += food(c, 128, 128, 20, NEON_PINK, c.glow(8))
    # a spiral from the outside in, head near the pellet
    coil = sample_curve(lambda t: (128 + (92 - 52 * t) * math.cos(math.pi * (0.75 + 3.1 * t)),
                                   128 + (92 - 52 * t) * math.sin(math.pi * (0.75 + 3.1 * t))), 15)
    body += snake(c, coil, 17, [NEON_GREEN] * 3 + ["#2ee6c0"] * 3, glow=True)
    return document(w, h, c.defs, body, "Wrendal")


# ---------------------------------------------------------------------------------------------
# Buttons


def button_body(c, w, h, top, bottom, rim, r=None, inset=10, sheen=True):
    r = (h - 2 * inset) / 2 if r is None else r
    x, y, bw, bh = inset, inset, w - 2 * inset, h - 2 * inset
    b = rrect(x, y, bw, bh, r, fill=rim, opacity=0.6, filter=c.glow(7))
    b += rrect(x, y, bw, bh, r, fill=OUT)
    b += rrect(x + 4, y + 4, bw - 8, bh - 8, r - 4, fill=c.vert(top, bottom))
    b += rrect(x + 4, y + 4, bw - 8, bh - 8, r - 4, fill="none", stroke=rim, stroke_width=5)
    # glassy top highlight
    if sheen:
        hh = min((bh - 8) * 0.38, 52)
        b += rrect(x + 18, y + 10, bw - 36, hh, min(hh / 2, r), fill="#ffffff", opacity=0.14)
    else:
        b += rrect(x + 4, y + 4, bw - 8, bh - 8, r - 4,
                   fill=c.grad([(0, "#ffffff", 0.12), (0.45, "#ffffff", 0.02), (1, "#ffffff", 0)], 0, 0, 0.4, 1))
    return b


def label(c, x, y, s, size, glow_col, anchor="middle"):
    return neon_text(c, x, y, s, size, glow_col, anchor=anchor)


def icon_globe(c, x, y, r, col):
    b = circle(x, y, r + 5, fill=OUT) + circle(x, y, r, fill=c.ball(col, 0.4, 0.5))
    st = dict(fill="none", stroke="#ffffff", stroke_width=4, opacity=0.85)
    b += ellipse(x, y, r * 0.45, r, **st) + path(f"M{x - r},{y} H{x + r}", **st)
    b += path(f"M{x - r * 0.85},{y - r * 0.5} Q{x},{y - r * 0.35} {x + r * 0.85},{y - r * 0.5}", **st)
    b += path(f"M{x - r * 0.85},{y + r * 0.5} Q{x},{y + r * 0.35} {x + r * 0.85},{y + r * 0.5}", **st)
    b += path(f"M{x},{y - r} V{y + r}", **st)
    return b


def icon_snake(c, x, y, s, colours):
    pts_ = sample_curve(lambda t: (x - 34 * s + 68 * s * t, y + 16 * s * math.sin(t * 2 * math.pi * 1.1 + 1.2)), 9 * s)
    return snake(c, pts_, 11 * s, colours, shadow=False)


def icon_gear(c, x, y, r, col):
    teeth = []
    n = 8
    for i in range(n * 4):
        a = 2 * math.pi * i / (n * 4) - math.pi / 2
        rr = r if (i % 4) in (0, 1) else r * 0.78
        teeth.append((x + rr * math.cos(a), y + rr * math.sin(a)))
    b = polygon(teeth, fill=OUT, stroke=OUT, stroke_width=10, stroke_linejoin="round")
    b += polygon(teeth, fill=c.ball(col, 0.5, 0.4), stroke_linejoin="round")
    b += circle(x, y, r * 0.36, fill=OUT) + circle(x, y, r * 0.24, fill=darken(col, 0.7))
    return b


def icon_server(c, x, y, s, col):
    b = ""
    for k in range(3):
        yy = y - 30 * s + k * 22 * s
        b += rrect(x - 32 * s, yy - 9 * s, 64 * s, 19 * s, 5 * s, fill=OUT)
        b += rrect(x - 29 * s, yy - 6 * s, 58 * s, 13 * s, 3 * s, fill=c.vert(lighten(col, 0.3), darken(col, 0.3)))
        b += circle(x + 20 * s, yy + 0.5 * s, 3.5 * s, fill=NEON_GREEN)
        b += path(f"M{fmt(x - 22 * s)},{fmt(yy + 0.5 * s)} H{fmt(x + 6 * s)}", stroke=darken(col, 0.6), stroke_width=3 * s)
    # signal arcs
    for k, rr in enumerate((14, 24)):
        b += path(f"M{fmt(x + 26 * s)},{fmt(y + 30 * s - rr * s)} A{fmt(rr * s)},{fmt(rr * s)} 0 0 1 "
                  f"{fmt(x + 26 * s + rr * s)},{fmt(y + 30 * s)}", fill="none", stroke=NEON_CYAN,
                  stroke_width=4 * s, stroke_linecap="round")
    return b


def menu_button(c, w, h, caption, icon, top, bottom, rim, glow, size):
    b = button_body(c, w, h, top, bottom, rim)
    icon_w = h * 0.85
    b += icon
    tx = icon_w + (w - icon_w - 14) / 2
    b += label(c, tx, h / 2 + size * 0.36, caption, size, glow)
    return b


def side_button(name, caption, icon_fn, rim, size=44):
    def make():
        w, h = 480, 150
        c = Ctx(w, h)
        icon = icon_fn(c, 78, h / 2)
        body = menu_button(c, w, h, caption, icon, "#2a2058", "#120c2a", rim, rim, size)
        return document(w, h, c.defs, body, caption)
    return name, make


def play_button(name, caption, icon_fn, top, bottom, rim, glow):
    def make():
        w, h = 600, 200
        c = Ctx(w, h)
        icon = icon_fn(c, 100, h / 2)
        body = menu_button(c, w, h, caption, icon, top, bottom, rim, glow, 56)
        return document(w, h, c.defs, body, caption)
    return name, make


def icon_play_online(c, x, y):
    return icon_globe(c, x, y, 50, "#2a8cff")


def icon_play_offline(c, x, y):
    b = circle(x, y, 55, fill=OUT) + circle(x, y, 50, fill=c.ball("#7a48ff", 0.4, 0.5))
    b += icon_snake(c, x + 2, y + 4, 1.05, [NEON_GREEN, NEON_GREEN, P[18]])
    return b


def icon_change_skin(c, x, y):
    b = circle(x, y, 50, fill=OUT) + circle(x, y, 45, fill=c.ball("#3a2a70", 0.3, 0.5))
    b += icon_snake(c, x, y + 3, 1.0, [P[7], P[9], P[18], P[23]])
    return b


def icon_select_server(c, x, y):
    return icon_server(c, x - 6, y, 1.05, "#8a94b8")


def icon_rate(c, x, y):
    b = star(x, y + 3, 52, 23, fill=OUT, stroke=OUT, stroke_width=10, stroke_linejoin="round")
    b += star(x, y + 3, 52, 23, fill=c.ball(NEON_GOLD, 0.55, 0.3), stroke_linejoin="round")
    b += star(x - 8, y - 6, 14, 6, fill="#ffffff", opacity=0.7)
    return b


def icon_settings(c, x, y):
    return icon_gear(c, x, y, 50, "#b8c4e0")


# ---------------------------------------------------------------------------------------------
# Play-offline dialog


def po_panel(c, w, h, rim, top="#261a52", bottom="#0e0a24"):
    return button_body(c, w, h, top, bottom, rim, r=36, inset=12, sheen=False)


def po_smallsnake():
    w, h = 560, 340
    c = Ctx(w, h)
    b = po_panel(c, w, h, NEON_GREEN)
    pts_ = sample_curve(lambda t: (210 + 140 * t, 150 + 18 * math.sin(t * 5)), 20)[:4]
    b += ellipse(w / 2, 150, 110, 60, fill="#3affa0", opacity=0.25, filter=c.blur(26))
    b += snake(c, [(230, 150), (255, 147), (282, 150), (310, 152)], 26, [NEON_GREEN, "#2ee6c0"], glow=True)
    b += label(c, w / 2, 282, "Small snake", 50, NEON_GREEN)
    return document(w, h, c.defs, b, "Start with a small snake")


def po_bigsnake():
    w, h = 560, 340
    c = Ctx(w, h)
    b = po_panel(c, w, h, NEON_GOLD, top="#3a1f52", bottom="#160a26")
    b += ellipse(w / 2 - 20, 140, 230, 80, fill="#ff9a3a", opacity=0.3, filter=c.blur(30))
    # a long snake across the whole panel: big means long
    body = sample_curve(wave_path(62, 178, 392, 112, 34, 1.35, phase=0.3), 13)
    b += snake(c, body, 21, [P[5]] * 3 + [P[18]] * 3, glow=True)
    # "watch a video" badge
    bx, by = 470, 84
    b += circle(bx, by, 46, fill=NEON_PINK, opacity=0.6, filter=c.glow(8))
    b += circle(bx, by, 44, fill=OUT) + circle(bx, by, 38, fill=c.ball("#ff3a6a", 0.4, 0.4))
    b += polygon([(bx - 12, by - 20), (bx - 12, by + 20), (bx + 22, by)], fill="#ffffff")
    b += label(c, w / 2, 262, "Big snake", 50, NEON_GOLD)
    b += label(c, w / 2, 312, "Watch a video", 34, NEON_PINK)
    return document(w, h, c.defs, b, "Start with a big snake after watching a video")


def po_dontaskagain():
    w, h = 560, 140
    c = Ctx(w, h)
    b = button_body(c, w, h, "#221a40", "#0e0a1e", "#8a80c0")
    b += label(c, w / 2, h / 2 + 14, "Don't ask again", 40, "#8a80c0")
    return document(w, h, c.defs, b, "Don't ask again")


def po_startwith():
    w, h = 700, 140
    c = Ctx(w, h)
    b = neon_text(c, w / 2, 98, "Start with", 84, NEON_CYAN)
    return document(w, h, c.defs, b, "Start with")


# ---------------------------------------------------------------------------------------------
# Control-mode pictures (the game writes the caption under each)


def ctl_card(c, w, h, rim):
    """The card fills w x h from the top; the picture may be taller (a clear strip below)."""
    b = rrect(6, 6, w - 12, h - 12, 40, fill=rim, opacity=0.5, filter=c.glow(6))
    b += rrect(6, 6, w - 12, h - 12, 40, fill=OUT)
    clip = c.clip(rrect(12, 12, w - 24, h - 24, 34))
    inner = arena_backdrop(c, w, h, seed=w + h, snakes=False, dim=0.9, lights=26, hexr=30)
    b += g(inner, clip_path=clip)
    b += rrect(12, 12, w - 24, h - 24, 34, fill="none", stroke=rim, stroke_width=5)
    return b


def arrow_shape(x, y, ang, s, fill, c):
    """The game's steering arrow (64-unit design box), pointing along ang."""
    poly = [(6, 21.12), (6, 42.88), (32, 39.68), (32, 57.6), (58, 32), (32, 6.4), (32, 24.32)]
    poly = [(px - 6, py - 32) for px, py in poly]
    t = f"translate({fmt(x)} {fmt(y)}) rotate({fmt(math.degrees(ang))}) scale({fmt(s)})"
    return g(polygon(poly, fill=fill, opacity=0.55, filter=c.glow(3)),
             polygon(poly, fill="none", stroke=OUT, stroke_width=9, stroke_linejoin="miter"),
             polygon(poly, fill=fill), transform=t)


def ctl_arrow():
    w, h = 520, 440
    c = Ctx(w, h)
    b = ctl_card(c, w, h, NEON_CYAN)
    body = sample_curve(lambda t: (60 + 230 * t, 330 - 120 * t + 40 * math.sin(t * 6)), 19)
    b += snake(c, body, 26, [P[0], P[0], P[17]], glow=True)
    hx, hy = body[-1]
    a = math.atan2(hy - body[-2][1], hx - body[-2][0])
    ax, ay = hx + math.cos(a) * 48, hy + math.sin(a) * 48
    b += arrow_shape(ax, ay, a, 1.7, "#d0a0ff", c)
    # the finger drags the arrow from anywhere on the screen: same motion, drawn lower down
    fx, fy = 400, 262
    b += path(f"M{fmt(fx - 150 * math.cos(a))},{fmt(fy - 150 * math.sin(a))} L{fmt(fx - 30 * math.cos(a))},{fmt(fy - 30 * math.sin(a))}",
              fill="none", stroke="#ffffff", stroke_width=5, stroke_dasharray="12 10", opacity=0.65,
              stroke_linecap="round")
    b += hand(c, fx, fy, 0.8)
    return document(w, h, c.defs, b, "Snake follows the arrow")


def hand(c, x, y, s):
    """A pointing fingertip with touch ripples; (x, y) is the tip."""
    b = circle(x, y, 30 * s, fill="none", stroke="#ffffff", stroke_width=4 * s, opacity=0.5)
    b += circle(x, y, 50 * s, fill="none", stroke="#ffffff", stroke_width=3 * s, opacity=0.25)
    finger = (f"M{fmt(x - 14 * s)},{fmt(y + 4 * s)} C{fmt(x - 14 * s)},{fmt(y - 14 * s)} {fmt(x + 14 * s)},{fmt(y - 14 * s)} "
              f"{fmt(x + 14 * s)},{fmt(y + 4 * s)} L{fmt(x + 16 * s)},{fmt(y + 70 * s)} "
              f"C{fmt(x + 40 * s)},{fmt(y + 62 * s)} {fmt(x + 62 * s)},{fmt(y + 74 * s)} {fmt(x + 64 * s)},{fmt(y + 96 * s)} "
              f"L{fmt(x + 64 * s)},{fmt(y + 140 * s)} L{fmt(x - 24 * s)},{fmt(y + 140 * s)} "
              f"C{fmt(x - 40 * s)},{fmt(y + 118 * s)} {fmt(x - 52 * s)},{fmt(y + 100 * s)} {fmt(x - 50 * s)},{fmt(y + 86 * s)} "
              f"C{fmt(x - 46 * s)},{fmt(y + 74 * s)} {fmt(x - 28 * s)},{fmt(y + 78 * s)} {fmt(x - 14 * s)},{fmt(y + 92 * s)} Z")
    b += path(finger, fill=OUT, stroke=OUT, stroke_width=12 * s, stroke_linejoin="round")
    b += path(finger, fill=c.vert("#ffe4cc", "#e0a880"))
    b += path(f"M{fmt(x - 8 * s)},{fmt(y - 2 * s)} Q{fmt(x)},{fmt(y - 8 * s)} {fmt(x + 8 * s)},{fmt(y - 2 * s)}",
              fill="none", stroke="#ffffff", stroke_width=4 * s, opacity=0.7, stroke_linecap="round")
    return b


def ctl_finger():
    w, h = 520, 440
    c = Ctx(w, h)
    b = ctl_card(c, w, h, NEON_GREEN)
    full_h = 475  # 35 px more than the arrow picture: its caption strip is 26 px shorter
    fx, fy = 400, 130
    body = sample_curve(lambda t: (70 + 230 * t, 350 - 160 * t + 35 * math.sin(t * 7)), 19)
    b += snake(c, body, 26, [P[3], P[3], P[25]], glow=True)
    hx, hy = body[-1]
    b += path(f"M{fmt(hx + 30)},{fmt(hy - 18)} L{fmt(fx - 26)},{fmt(fy + 14)}", stroke="#ffffff", stroke_width=5,
              stroke_dasharray="12 10", opacity=0.7, stroke_linecap="round")
    b += hand(c, fx, fy, 1.05)
    return document(w, full_h, c.defs, b, "Snake follows the finger")


def ctl_joystick():
    w, h = 612, 500
    c = Ctx(w, h)
    full_h = 540  # a clear strip, so the larger caption stays under the card
    b = ctl_card(c, w, h, NEON_PINK)
    body = sample_curve(lambda t: (250 + 250 * t, 352 - 240 * t + 40 * math.sin(t * 6.5)), 21)
    b += snake(c, body, 29, [P[5], P[5], P[22]], glow=True)
    jx, jy = 140, 352
    ang = math.atan2(-1, 1)
    b += circle(jx, jy, 92, fill="#808080", opacity=0.35, filter=c.glow(10))
    b += circle(jx, jy, 86, fill=OUT, opacity=0.6) + circle(jx, jy, 80, fill="#5a5a6a", opacity=0.7,
                                                            stroke="#c0c0d0", stroke_width=5)
    kx, ky = jx + 34 * math.cos(ang), jy + 34 * math.sin(ang)
    b += circle(kx, ky, 56, fill="#ffffff", opacity=0.35, filter=c.glow(10))
    b += circle(kx, ky, 50, fill=OUT) + circle(kx, ky, 45, fill=c.ball("#f0f0ff", 0.5, 0.3))
    b += hand(c, kx + 6, ky + 8, 0.85)
    return document(w, full_h, c.defs, b, "Snake follows the joystick")


# ---------------------------------------------------------------------------------------------
# In-game controls


def boost():
    w = h = 300
    c = Ctx(w, h)
    cx = cy = 150
    b = circle(cx, cy, 132, fill=NEON_PINK, opacity=0.55, filter=c.glow(10))
    b += circle(cx, cy, 130, fill=OUT)
    b += circle(cx, cy, 122, fill=c.ball("#ff3a8a", 0.35, 0.55, 0.45, 0.3))
    b += circle(cx, cy, 112, fill="none", stroke="#ffd0f0", stroke_width=6, opacity=0.9)
    bolt = [(166, 42), (92, 160), (142, 160), (124, 258), (210, 128), (158, 128), (190, 42)]
    b += polygon(bolt, fill=OUT, stroke=OUT, stroke_width=16, stroke_linejoin="round")
    b += polygon(bolt, fill=c.vert("#ffffff", "#ffe070"), stroke_linejoin="round")
    b += ellipse(cx - 10, cy - 70, 70, 26, fill="#ffffff", opacity=0.18)
    return document(w, h, c.defs, b, "Boost")


def move_controls():
    w, h = 140, 90
    c = Ctx(w, h)
    b = ""
    for y, d in ((30, 1), (62, -1)):
        x0, x1 = (26, 116) if d == 1 else (114, 24)
        head = [(x1, y), (x1 - d * 20, y - 15), (x1 - d * 20, y + 15)]
        b += path(f"M{x0},{y} H{x1 - d * 14}", stroke=OUT, stroke_width=16, stroke_linecap="round")
        b += polygon(head, fill=OUT, stroke=OUT, stroke_width=8, stroke_linejoin="round")
        b += path(f"M{x0},{y} H{x1 - d * 14}", stroke="#ffffff", stroke_width=8, stroke_linecap="round")
        b += polygon(head, fill="#ffffff")
    return document(w, h, c.defs, b, "Move controls")


PICTURES = [
    ("bg_pattern.svg", hex_tile),
    ("login_bg.svg", login_bg),
    ("logo.svg", logo),
    ("loadscreen.svg", loadscreen),
    ("icon.svg", icon),
    side_button("menu_changeskin.svg", "Change Skin", icon_change_skin, NEON_PINK, 42),
    side_button("menu_selectserver.svg", "Select Server", icon_select_server, NEON_CYAN, 39),
    side_button("menu_rate.svg", "Rate Game", icon_rate, NEON_GOLD),
    side_button("menu_settings.svg", "Settings", icon_settings, "#b0b8ff"),
    play_button("menu_playonline.svg", "Play Online", icon_play_online, "#2fd870", "#0c6a3a", "#9dffc0", "#40ff90"),
    play_button("menu_playoffline.svg", "Play Offline", icon_play_offline, "#9a5aff", "#3a1a8a", "#d8b8ff", "#b070ff"),
    ("po_smallsnake.svg", po_smallsnake),
    ("po_bigsnake.svg", po_bigsnake),
    ("po_dontaskagain.svg", po_dontaskagain),
    ("po_startwith.svg", po_startwith),
    ("ctl_arrow.svg", ctl_arrow),
    ("ctl_finger.svg", ctl_finger),
    ("ctl_joystick.svg", ctl_joystick),
    ("boost.svg", boost),
    ("move_controls.svg", move_controls),
]
