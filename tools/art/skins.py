"""The 44 skin pictures: emblems that trail behind a snake's head on its antenna.

Each emblem is drawn in a "view" frame: as a player sees it in the skin chooser, where the snake
faces right and the antenna blows out behind it to the left. The game turns the picture with the
antenna's last link, which there points left (180 degrees), so the file holds the view rotated by
180 degrees. The picture hangs by the point at 10 % of its width and half its height, (40, 200)
in the file, which is (360, 200) in the view: every emblem has its clasp there, on its right side.

The colours follow each skin's body pattern, so that the emblem and the body belong together.
"""

import math

from svgkit import (Rand, blur_filter, circle, darken, document, el, ellipse, fmt, g, glow_filter, lighten,
                    linear, mix, path, polygon, pts, radial, regular_points, rrect, star,
                    star_points)

OUT = "#0a0618"      # outline of every emblem: reads on any arena colour
SW = 10              # outline width
CX, CY = 185, 200    # emblem centre in the view frame
CLASP = (360, 200)   # where the emblem hangs (the file's pivot, rotated)

# Palette entries the body patterns use (0xRRGGBB).
P = {
    0: "#c080ff", 1: "#9099ff", 2: "#80d0d0", 3: "#80ff80", 4: "#eeee70", 5: "#ffa060",
    6: "#ff9090", 7: "#ff4040", 8: "#e030e0", 9: "#ffffff", 10: "#9099ff", 11: "#505050",
    12: "#ffc050", 13: "#288860", 14: "#6475ff", 15: "#7886ff", 16: "#4854ff", 17: "#a050ff",
    18: "#ffe040", 19: "#3844ff", 20: "#3844ff", 21: "#4e23c0", 22: "#ff5609", 23: "#65c8e8",
    24: "#808490", 25: "#3cc048", 26: "#00ff53", 27: "#d94545", 28: "#ff4040",
}


class Ctx:
    """Collects the gradients one emblem needs, with ids unique inside its file."""

    def __init__(self, w=400, h=400):
        self.defs = []
        self.n = 0
        self.w, self.h = w, h

    def _id(self, stem):
        self.n += 1
        return f"{stem}{self.n}"

    def ball(self, c, light=0.5, dark=0.4, cx=0.38, cy=0.32):
        i = self._id("b")
        self.defs.append(radial(i, [(0, lighten(c, light)), (0.55, c), (1, darken(c, dark))],
                                cx=cx, cy=cy, r=0.75))
        return f"url(#{i})"

    def vert(self, top, bottom, mid=None):
        i = self._id("v")
        stops = [(0, top), (1, bottom)] if mid is None else [(0, top), (0.5, mid), (1, bottom)]
        self.defs.append(linear(i, stops, 0, 0, 0, 1))
        return f"url(#{i})"

    def grad(self, stops, x1, y1, x2, y2):
        i = self._id("l")
        self.defs.append(linear(i, stops, x1, y1, x2, y2))
        return f"url(#{i})"

    def clip(self, shape):
        i = self._id("c")
        self.defs.append(el("clipPath", shape, id=i))
        return f"url(#{i})"

    def blur(self, std):
        i = self._id("f")
        self.defs.append(blur_filter(i, std, self.w, self.h))
        return f"url(#{i})"

    def glow(self, std):
        i = self._id("f")
        self.defs.append(glow_filter(i, std, self.w, self.h))
        return f"url(#{i})"


def outline(shape_fn, fill, **extra):
    """A shape drawn twice: a dark outline under it, then the fill, so the silhouette is crisp."""
    return shape_fn(fill=OUT, stroke=OUT, stroke_width=SW * 2, stroke_linejoin="round") + \
        shape_fn(fill=fill, **extra)


def gloss(cx, cy, rx, ry, rot=-25, op=0.4):
    return ellipse(cx, cy, rx, ry, fill="#ffffff", opacity=op,
                   transform=f"rotate({rot} {fmt(cx)} {fmt(cy)})")


def clasp(from_x):
    """The little ring the emblem hangs by, with a short stem back to the emblem's edge."""
    x, y = CLASP
    return (path(f"M{fmt(from_x)},{y} H{x - 10}", stroke=OUT, stroke_width=14, stroke_linecap="round")
            + path(f"M{fmt(from_x)},{y} H{x - 10}", stroke="#ffb060", stroke_width=6, stroke_linecap="round")
            + circle(x, y, 12, fill="none", stroke=OUT, stroke_width=12)
            + circle(x, y, 12, fill="none", stroke="#ffc27a", stroke_width=5))


def disc_badge(c, r=160, cx=CX, cy=CY):
    """A round badge: the base many flag-like emblems are painted on."""
    return circle(cx, cy, r + SW, fill=OUT)


# ---------------------------------------------------------------------------------------------
# The emblems, one function per skin number (0..43). Each returns the body in the view frame and
# the x where the clasp's stem should start (a point inside the emblem on the line y = 200).


def s00(c):  # purple gem
    col = P[0]
    top, mid_y, bot = 95, 175, 360
    outer = [(85, top), (285, top), (345, mid_y), (185, bot), (25, mid_y)]
    facets = [
        ([(85, top), (135, top), (110, mid_y), (25, mid_y)], lighten(col, 0.2)),
        ([(135, top), (235, top), (260, mid_y), (110, mid_y)], lighten(col, 0.55)),
        ([(235, top), (285, top), (345, mid_y), (260, mid_y)], lighten(col, 0.1)),
        ([(25, mid_y), (110, mid_y), (185, bot)], darken(col, 0.1)),
        ([(110, mid_y), (260, mid_y), (185, bot)], col),
        ([(260, mid_y), (345, mid_y), (185, bot)], darken(col, 0.35)),
    ]
    b = polygon(outer, fill=OUT, stroke=OUT, stroke_width=2 * SW, stroke_linejoin="round")
    for f, fill in facets:
        b += polygon(f, fill=fill, stroke=lighten(col, 0.7), stroke_width=3, stroke_linejoin="round")
    b += polygon([(150, 110), (200, 110), (175, 150)], fill="#ffffff", opacity=0.7)
    b += star(300, 120, 22, 6, n=4, fill="#ffffff", opacity=0.9)
    return b, 300


def s01(c):  # ringed planet
    col = P[1]
    ring = lighten(col, 0.55)
    rg = f"rotate(-18 {CX} {CY})"
    back = path(f"M{CX - 175},{CY} A175,52 0 0 1 {CX + 175},{CY}", fill="none")
    front = path(f"M{CX - 175},{CY} A175,52 0 0 0 {CX + 175},{CY}", fill="none")
    b = g(back.replace("/>", f' stroke="{OUT}" stroke-width="40"/>'),
          back.replace("/>", f' stroke="{ring}" stroke-width="20"/>'), transform=rg)
    b += circle(CX, CY, 112 + SW, fill=OUT)
    b += circle(CX, CY, 112, fill=c.ball(col))
    clip = c.clip(circle(CX, CY, 112))
    bands = "".join(path(f"M{CX - 130},{CY + dy} Q{CX},{CY + dy + 22} {CX + 130},{CY + dy}",
                         fill="none", stroke=darken(col, 0.25), stroke_width=14, opacity=0.7)
                    for dy in (-55, -5, 45))
    b += g(bands, clip_path=clip)
    b += gloss(CX - 40, CY - 55, 40, 22)
    b += g(front.replace("/>", f' stroke="{OUT}" stroke-width="40"/>'),
           front.replace("/>", f' stroke="{ring}" stroke-width="20"/>'),
           front.replace("/>", ' stroke="#ffffff" stroke-width="5" opacity="0.7"/>'), transform=rg)
    return b, 290


def s02(c):  # nautilus shell
    col = P[2]
    b = circle(CX, CY, 158 + SW, fill=OUT) + circle(CX, CY, 158, fill=c.ball(col, 0.5, 0.45))
    # a logarithmic spiral wound three times into the centre
    spiral = []
    for i in range(0, 181):
        t = i / 180.0 * 3 * 2 * math.pi
        r = 150 * math.exp(-0.16 * t)
        spiral.append((CX + 8 + r * math.cos(t + math.pi * 0.2), CY + 8 + r * math.sin(t + math.pi * 0.2)))
    d = "M" + " L".join(f"{fmt(x)},{fmt(y)}" for x, y in spiral)
    b += path(d, fill="none", stroke=darken(col, 0.55), stroke_width=16, stroke_linecap="round")
    b += path(d, fill="none", stroke=lighten(col, 0.7), stroke_width=5, stroke_linecap="round")
    for k in range(10):  # chamber walls
        a = math.pi * 0.2 + k * 0.6
        r1 = 150 * math.exp(-0.16 * (a - math.pi * 0.2 + 2 * math.pi))
        r2 = 150 * math.exp(-0.16 * (a - math.pi * 0.2))
        x1, y1 = CX + 8 + r1 * math.cos(a), CY + 8 + r1 * math.sin(a)
        x2, y2 = CX + 8 + r2 * math.cos(a), CY + 8 + r2 * math.sin(a)
        b += path(f"M{fmt(x1)},{fmt(y1)} L{fmt(x2)},{fmt(y2)}", stroke=darken(col, 0.35),
                  stroke_width=6, stroke_linecap="round", opacity=0.8)
    b += gloss(CX - 55, CY - 70, 45, 22)
    return b, 300


def s03(c):  # frog face
    col = P[3]
    dark = darken(col, 0.45)
    shape = lambda **a: (ellipse(CX, 235, 165, 115, **a) + circle(112, 130, 62, **a)
                         + circle(258, 130, 62, **a))
    b = shape(fill=OUT, stroke=OUT, stroke_width=2 * SW) + shape(fill=c.ball(col, 0.45, 0.4, 0.5, 0.3))
    for ex in (112, 258):
        b += circle(ex, 128, 42, fill="#ffffff", stroke=dark, stroke_width=5)
        b += circle(ex + 6, 134, 22, fill="#10101a")
        b += circle(ex - 4, 122, 8, fill="#ffffff")
    b += path("M80,250 Q185,340 290,250", fill="none", stroke=dark, stroke_width=14, stroke_linecap="round")
    b += ellipse(80, 280, 24, 14, fill="#ff80a0", opacity=0.7)
    b += ellipse(290, 280, 24, 14, fill="#ff80a0", opacity=0.7)
    b += circle(165, 210, 6, fill=dark) + circle(205, 210, 6, fill=dark)
    return b, 320


def s04(c):  # lightning bolt
    col = P[4]
    bolt = [(230, 25), (70, 215), (168, 215), (120, 375), (310, 165), (205, 165), (275, 25)]
    b = polygon(bolt, fill=col, stroke=col, stroke_width=30, stroke_linejoin="round", opacity=0.55,
                filter=c.glow(14))
    b += polygon(bolt, fill=OUT, stroke=OUT, stroke_width=2 * SW + 6, stroke_linejoin="round")
    b += polygon(bolt, fill=c.grad([(0, lighten(col, 0.6)), (1, darken(col, 0.15))], 0, 0, 1, 1),
                 stroke=lighten(col, 0.8), stroke_width=4, stroke_linejoin="round")
    b += polygon([(228, 45), (110, 195), (140, 195), (240, 60)], fill="#ffffff", opacity=0.6)
    return b, 300


def s05(c):  # fox face
    col = P[5]
    head = "M35,55 L125,130 L245,130 L335,55 L322,205 Q300,295 185,372 Q70,295 48,205 Z"
    b = path(head, fill=OUT, stroke=OUT, stroke_width=2 * SW, stroke_linejoin="round")
    b += path(head, fill=c.ball(col, 0.35, 0.35, 0.5, 0.3))
    b += path("M62,95 L112,135 L72,170 Z", fill=darken(col, 0.45))
    b += path("M308,95 L258,135 L298,170 Z", fill=darken(col, 0.45))
    b += path("M52,210 Q120,250 185,262 Q250,250 318,210 Q300,295 185,372 Q70,295 52,210 Z",
              fill="#fff4ea")
    for ex in (122, 248):
        b += path(f"M{ex - 34},200 Q{ex},170 {ex + 34},200 Q{ex},222 {ex - 34},200 Z", fill="#1a1020")
        b += circle(ex + 6, 196, 6, fill="#ffffff")
    b += ellipse(185, 340, 24, 16, fill="#1a1020")
    return b, 310


def s06(c):  # flower
    col = P[6]
    b = ""
    petals = [(CX + 100 * math.cos(math.radians(a)), CY + 100 * math.sin(math.radians(a)))
              for a in range(-90, 270, 72)]
    for x, y in petals:
        b += circle(x, y, 72 + SW, fill=OUT)
    fill = c.ball(col, 0.6, 0.25)
    for x, y in petals:
        b += circle(x, y, 72, fill=fill, stroke=darken(col, 0.2), stroke_width=4)
    for x, y in petals:
        b += ellipse((x + 2 * CX) / 3, (y + 2 * CY) / 3, 14, 30, fill=lighten(col, 0.6), opacity=0.6,
                     transform=f"rotate({fmt(math.degrees(math.atan2(y - CY, x - CX)) + 90)} "
                               f"{fmt((x + 2 * CX) / 3)} {fmt((y + 2 * CY) / 3)})")
    b += circle(CX, CY, 58 + 6, fill=OUT) + circle(CX, CY, 58, fill=c.ball("#ffd23a", 0.6, 0.3))
    r = Rand(6)
    for i in range(9):
        a, d = r.uniform(0, 6.28), r.uniform(10, 40)
        b += circle(CX + d * math.cos(a), CY + d * math.sin(a), 6, fill=darken("#ffd23a", 0.4))
    return b, 310


def s07(c):  # spotted mushroom
    col = P[7]
    cap = "M18,225 Q18,35 185,35 Q352,35 352,225 Q185,190 18,225 Z"
    stem = "M125,212 Q115,330 140,368 H230 Q255,330 245,212 Z"
    b = path(stem, fill=OUT, stroke=OUT, stroke_width=2 * SW, stroke_linejoin="round")
    b += path(stem, fill=c.vert("#fff6e0", "#e6cfa8"))
    b += path(cap, fill=OUT, stroke=OUT, stroke_width=2 * SW, stroke_linejoin="round")
    b += path(cap, fill=c.ball(col, 0.35, 0.45, 0.4, 0.25))
    for x, y, r in ((110, 110, 32), (215, 80, 26), (290, 150, 28), (180, 160, 22), (62, 180, 16),
                    (260, 195, 12)):
        b += circle(x, y, r, fill="#ffffff")
    b += circle(160, 285, 9, fill="#3a2020") + circle(210, 285, 9, fill="#3a2020")
    b += path("M170,315 Q185,328 200,315", fill="none", stroke="#3a2020", stroke_width=6,
              stroke_linecap="round")
    return b, 320


def s08(c):  # butterfly
    col = P[8]
    up_l = "M180,190 C120,20 15,40 30,130 C40,190 110,205 180,200 Z"
    up_r = "M190,190 C250,20 355,40 340,130 C330,190 260,205 190,200 Z"
    lo_l = "M180,205 C110,210 40,260 80,330 C120,380 170,300 180,215 Z"
    lo_r = "M190,205 C260,210 330,260 290,330 C250,380 200,300 190,215 Z"
    wings = [up_l, up_r, lo_l, lo_r]
    b = "".join(path(w, fill=OUT, stroke=OUT, stroke_width=2 * SW, stroke_linejoin="round") for w in wings)
    fill = c.ball(col, 0.5, 0.4, 0.5, 0.4)
    b += "".join(path(w, fill=fill) for w in wings)
    for x, y, r in ((95, 110, 26), (275, 110, 26), (120, 285, 18), (250, 285, 18)):
        b += circle(x, y, r + 6, fill=lighten(col, 0.75)) + circle(x, y, r - 6, fill=darken(col, 0.5))
    b += ellipse(185, 210, 18, 95, fill=OUT) + ellipse(185, 210, 10, 88, fill="#3a1040")
    b += path("M180,125 Q160,70 130,55 M190,125 Q210,70 240,55", fill="none", stroke=OUT,
              stroke_width=8, stroke_linecap="round")
    b += circle(130, 55, 9, fill=lighten(col, 0.5)) + circle(240, 55, 9, fill=lighten(col, 0.5))
    return b, 320


def s09(c):  # stars and stripes shield
    red, white, blue = P[7], "#ffffff", "#5560ff"
    shield = "M32,38 H338 V185 Q338,320 185,378 Q32,320 32,185 Z"
    b = path(shield, fill=OUT, stroke=OUT, stroke_width=2 * SW, stroke_linejoin="round")
    clip = c.clip(path(shield))
    stripes = "".join(el("rect", x=0, y=38 + i * 48, width=400, height=48, fill=(red if i % 2 == 0 else white))
                      for i in range(8))
    canton = el("rect", x=32, y=38, width=160, height=150, fill=blue)
    stars = "".join(star(70 + 42 * i, 75 + 38 * j + (19 if i % 2 else 0), 15, 6.5, fill="#ffffff")
                    for i in range(3) for j in range(3) if 75 + 38 * j + (19 if i % 2 else 0) < 180)
    b += g(stripes, canton, stars, clip_path=clip)
    b += path(shield, fill=c.grad([(0, "#ffffff", 0.35), (0.5, "#ffffff", 0), (1, "#000000", 0.3)], 0, 0, 1, 1))
    b += path(shield, fill="none", stroke=lighten(blue, 0.7), stroke_width=5)
    return b, 320


def band_disc(c, colours, vertical=True, r=160, rot=0):
    clip = c.clip(circle(CX, CY, r))
    n = len(colours)
    bands = ""
    for i, col in enumerate(colours):
        if vertical:
            bands += el("rect", x=CX - r + 2 * r * i / n, y=CY - r, width=2 * r / n + 1, height=2 * r, fill=col)
        else:
            bands += el("rect", x=CX - r, y=CY - r + 2 * r * i / n, width=2 * r, height=2 * r / n + 1, fill=col)
    b = circle(CX, CY, r + SW, fill=OUT)
    b += g(g(bands, transform=f"rotate({rot} {CX} {CY})"), clip_path=clip)
    b += circle(CX, CY, r, fill=c.grad([(0, "#ffffff", 0.4), (0.45, "#ffffff", 0), (1, "#000000", 0.35)],
                                       0, 0, 0.6, 1))
    b += circle(CX, CY, r - 6, fill="none", stroke="#ffffff", stroke_width=4, opacity=0.6)
    return b


def s10(c):  # round tricolour white / blue / red
    b = band_disc(c, ["#ffffff", "#6a78ff", P[7]], vertical=True)
    b += star(CX, CY, 42, 18, fill="#ffe25a", stroke=OUT, stroke_width=6, stroke_linejoin="round")
    return b, 320


def waving_flag(c, colours, vertical=False, emblem=""):
    """A flag on a pole at the right, blowing out to the left."""
    top = "M40,70 C100,40 170,110 230,70 S310,50 340,70"
    bottom_pts = "L340,320 C310,300 290,300 230,320 S100,360 40,320 Z"
    flag = top + " " + bottom_pts
    clip = c.clip(path(flag))
    n = len(colours)
    if vertical:
        bands = "".join(el("rect", x=40 + 300 * i / n, y=0, width=300 / n + 1, height=400, fill=col)
                        for i, col in enumerate(colours))
    else:
        bands = "".join(path(f"M0,{fmt(70 + 250 * i / n - 40)} C100,{fmt(40 + 250 * i / n - 30)} "
                             f"170,{fmt(110 + 250 * i / n - 30)} 230,{fmt(70 + 250 * i / n - 30)} "
                             f"S310,{fmt(50 + 250 * i / n - 30)} 400,{fmt(70 + 250 * i / n - 30)} V400 H0 Z",
                             fill=col)
                        for i, col in enumerate(colours))
    b = path(flag, fill=OUT, stroke=OUT, stroke_width=2 * SW, stroke_linejoin="round")
    b += g(bands, emblem, clip_path=clip)
    b += path(flag, fill=c.grad([(0, "#000000", 0.25), (0.3, "#ffffff", 0.25), (0.55, "#000000", 0.15),
                                 (0.8, "#ffffff", 0.2), (1, "#000000", 0.2)], 0, 0, 1, 0))
    # the pole
    b += rrect(336, 40, 22, 330, 10, fill=OUT) + rrect(341, 44, 12, 322, 6, fill=c.vert("#fff0c0", "#c08a30"))
    b += circle(347, 40, 20, fill=OUT) + circle(347, 40, 13, fill=c.ball("#ffd060"))
    return b, 347


def s11(c):  # waving flag grey / red / gold
    return waving_flag(c, ["#5c5c66", P[7], P[12]])


def s12(c):  # diamond badge red / white / green
    dia = [(CX, 18), (352, CY), (CX, 382), (18, CY)]
    clip = c.clip(polygon(dia))
    b = polygon(dia, fill=OUT, stroke=OUT, stroke_width=2 * SW, stroke_linejoin="round")
    b += g(el("rect", x=0, y=0, width=130, height=400, fill=P[7]),
           el("rect", x=129, y=0, width=112, height=400, fill="#ffffff"),
           el("rect", x=240, y=0, width=160, height=400, fill="#2fa070"), clip_path=clip)
    b += polygon(dia, fill=c.grad([(0, "#ffffff", 0.35), (0.5, "#ffffff", 0), (1, "#000000", 0.35)], 0, 0, 1, 1))
    b += polygon([(CX, 40), (330, CY), (CX, 360), (40, CY)], fill="none", stroke="#ffffff",
                 stroke_width=4, opacity=0.6)
    b += circle(CX, CY, 30, fill=OUT) + circle(CX, CY, 22, fill=c.ball("#ffd060"))
    return b, 330


def s13(c):  # pennant blue / white / red
    pen = "M345,40 L30,200 L345,360 Z"
    clip = c.clip(path(pen))
    b = path(pen, fill=OUT, stroke=OUT, stroke_width=2 * SW, stroke_linejoin="round")
    b += g(el("rect", x=0, y=0, width=400, height=150, fill="#6a7cff"),
           el("rect", x=0, y=149, width=400, height=102, fill="#ffffff"),
           el("rect", x=0, y=250, width=400, height=150, fill=P[7]), clip_path=clip)
    b += path(pen, fill=c.grad([(0, "#000000", 0.3), (1, "#ffffff", 0.25)], 0, 0, 1, 0))
    b += star(270, 200, 34, 14, fill=OUT) + star(270, 200, 26, 11, fill="#ffe25a")
    b += rrect(336, 25, 22, 350, 10, fill=OUT) + rrect(341, 29, 12, 342, 6, fill=c.vert("#fff0c0", "#c08a30"))
    return b, 347


def s14(c):  # red and white target
    b = circle(CX, CY, 165 + SW, fill=OUT)
    for i, r in enumerate((165, 133, 101, 69, 37)):
        b += circle(CX, CY, r, fill=(P[7] if i % 2 == 0 else "#ffffff"))
    b += circle(CX, CY, 165, fill=c.grad([(0, "#ffffff", 0.35), (0.5, "#ffffff", 0), (1, "#000000", 0.35)], 0, 0, 1, 1))
    b += gloss(CX - 60, CY - 80, 50, 22, op=0.35)
    return b, 320


def s15(c):  # rainbow
    cols = [P[i] for i in range(9)]
    b = path("M20,300 A165,165 0 0 1 350,300 Z", fill=OUT, stroke=OUT, stroke_width=2 * SW,
             stroke_linejoin="round")
    for i, col in enumerate(cols):
        r = 165 - i * 13
        b += path(f"M{CX - r},300 A{r},{r} 0 0 1 {CX + r},300 Z", fill=col)
    b += path(f"M{CX - 48},300 A48,48 0 0 1 {CX + 48},300 Z", fill=OUT)
    for cx in (75, 295):
        cloud = lambda **a: (circle(cx - 40, 315, 34, **a) + circle(cx, 295, 44, **a)
                             + circle(cx + 40, 318, 32, **a) + rrect(cx - 72, 312, 144, 44, 22, **a))
        b += cloud(fill=OUT, stroke=OUT, stroke_width=2 * SW) + cloud(fill="#ffffff")
        b += ellipse(cx, 345, 60, 8, fill="#c8d4ff", opacity=0.8)
    return b, 330


def s16(c):  # owl, blue with yellow eyes
    col, eye = P[15], P[4]
    body = "M60,80 L115,120 Q185,95 255,120 L310,80 L318,190 Q330,360 185,372 Q40,360 52,190 Z"
    b = path(body, fill=OUT, stroke=OUT, stroke_width=2 * SW, stroke_linejoin="round")
    b += path(body, fill=c.ball(col, 0.4, 0.45, 0.5, 0.3))
    b += path("M80,300 Q185,240 290,300 Q270,360 185,362 Q100,360 80,300 Z", fill=lighten(col, 0.45))
    for i in range(3):
        for x in (150, 185, 220):
            b += path(f"M{x - 12},{300 + i * 18} Q{x},{312 + i * 18} {x + 12},{300 + i * 18}", fill="none",
                      stroke=col, stroke_width=5, stroke_linecap="round")
    for ex in (125, 245):
        b += circle(ex, 190, 62, fill=OUT) + circle(ex, 190, 54, fill=c.ball(eye, 0.5, 0.25))
        b += circle(ex, 192, 28, fill="#10101a") + circle(ex - 9, 182, 9, fill="#ffffff")
    b += path("M170,238 L200,238 L185,270 Z", fill="#ff9a30", stroke=OUT, stroke_width=5,
              stroke_linejoin="round")
    return b, 320


def s17(c):  # life buoy, white and deep blue
    b = circle(CX, CY, 165 + SW, fill=OUT)
    ro, ri = 165, 85
    for k in range(8):
        a0, a1 = math.radians(k * 45 - 22.5), math.radians(k * 45 + 22.5)
        col = "#ffffff" if k % 2 == 0 else P[16]
        d = (f"M{fmt(CX + ro * math.cos(a0))},{fmt(CY + ro * math.sin(a0))} "
             f"A{ro},{ro} 0 0 1 {fmt(CX + ro * math.cos(a1))},{fmt(CY + ro * math.sin(a1))} "
             f"L{fmt(CX + ri * math.cos(a1))},{fmt(CY + ri * math.sin(a1))} "
             f"A{ri},{ri} 0 0 0 {fmt(CX + ri * math.cos(a0))},{fmt(CY + ri * math.sin(a0))} Z")
        b += path(d, fill=col)
    b += circle(CX, CY, 125, fill="none", stroke=c.grad([(0, "#ffffff", 0.3), (1, "#000000", 0.45)], 0, 0, 1, 1),
                stroke_width=80)
    b += circle(CX, CY, ri, fill=OUT) + circle(CX, CY, ri - 10, fill=darken(P[16], 0.65))
    b += circle(CX, CY, 125, fill="none", stroke="#ffd27a", stroke_width=6, stroke_dasharray="18 14")
    b += gloss(CX - 70, CY - 95, 40, 16, op=0.45)
    return b, 320


def s18(c):  # red die with white pips
    t = f"rotate(-12 {CX} {CY})"
    b = g(rrect(45, 60, 280, 280, 60, fill=OUT, stroke=OUT, stroke_width=2 * SW),
          rrect(45, 60, 280, 280, 60, fill=c.ball(P[7], 0.35, 0.4)),
          rrect(60, 72, 250, 120, 50, fill="#ffffff", opacity=0.18),
          *[circle(CX + dx, CY + dy, 26, fill="#ffffff", stroke=darken(P[7], 0.5), stroke_width=4)
            for dx, dy in ((-80, -80), (80, -80), (0, 0), (-80, 80), (80, 80))],
          transform=t)
    return b, 310


def s19(c):  # ghost
    body = ("M40,360 V170 Q40,30 185,30 Q330,30 330,170 V360 "
            "Q302,330 275,360 Q248,390 220,360 Q192,330 165,360 Q138,390 110,360 Q82,330 62,360 Q50,375 40,360 Z")
    b = path(body, fill=OUT, stroke=OUT, stroke_width=2 * SW, stroke_linejoin="round")
    b += path(body, fill=c.ball("#ffffff", 0.0, 0.3, 0.4, 0.25))
    b += ellipse(130, 165, 30, 44, fill="#181830") + ellipse(240, 165, 30, 44, fill="#181830")
    b += circle(140, 150, 10, fill="#ffffff") + circle(250, 150, 10, fill="#ffffff")
    b += ellipse(185, 255, 32, 40, fill="#181830")
    b += ellipse(100, 225, 22, 12, fill="#ff9ec8", opacity=0.6) + ellipse(270, 225, 22, 12, fill="#ff9ec8", opacity=0.6)
    return b, 320


def s20(c):  # grapes with a green leaf
    purple, green = P[0], P[3]
    grapes = [(110, 150), (185, 150), (260, 150), (75, 215), (148, 215), (222, 215), (295, 215),
              (110, 280), (185, 280), (260, 280), (148, 342), (222, 342)]
    b = "".join(circle(x, y, 42 + SW, fill=OUT) for x, y in grapes)
    fill = c.ball(purple, 0.55, 0.45, 0.35, 0.3)
    b += "".join(circle(x, y, 42, fill=fill) for x, y in grapes)
    b += "".join(circle(x - 14, y - 14, 9, fill="#ffffff", opacity=0.7) for x, y in grapes)
    leaf = "M185,110 C150,40 90,30 40,55 C80,70 110,110 185,110 Z"
    leaf2 = "M190,110 C230,50 290,40 335,60 C300,85 270,115 190,110 Z"
    for lf in (leaf, leaf2):
        b += path(lf, fill=OUT, stroke=OUT, stroke_width=2 * SW, stroke_linejoin="round")
        b += path(lf, fill=c.ball(green, 0.4, 0.45))
    b += path("M185,112 Q180,60 200,30", fill="none", stroke=OUT, stroke_width=22, stroke_linecap="round")
    b += path("M185,112 Q180,60 200,30", fill="none", stroke="#8a5a30", stroke_width=10, stroke_linecap="round")
    return b, 320


def s21(c):  # green disc, gold diamond, blue starry orb
    b = circle(CX, CY, 165 + SW, fill=OUT) + circle(CX, CY, 165, fill=c.ball("#3ad070", 0.35, 0.45))
    dia = [(CX, 55), (330, CY), (CX, 345), (40, CY)]
    b += polygon(dia, fill=OUT, stroke=OUT, stroke_width=8, stroke_linejoin="round")
    b += polygon(dia, fill=c.ball(P[18], 0.5, 0.25))
    b += circle(CX, CY, 84, fill=OUT) + circle(CX, CY, 78, fill=c.ball("#3844ff", 0.35, 0.4))
    b += path(f"M{CX - 80},{CY - 10} Q{CX},{CY - 40} {CX + 80},{CY + 10}", fill="none", stroke="#ffffff",
              stroke_width=12)
    r = Rand(21)
    for i in range(9):
        x, y = CX + r.uniform(-52, 52), CY + r.uniform(5, 55)
        b += star(x, y, r.uniform(6, 10), None, fill="#ffffff")
    return b, 320


def s22(c):  # kite, orange / white / green
    kite = [(185, 18), (335, 165), (185, 325), (35, 165)]
    clip = c.clip(polygon(kite))
    tail = "M185,325 C160,345 120,322 95,342 S50,362 22,356"
    b = path(tail, fill="none", stroke=OUT, stroke_width=16, stroke_linecap="round")
    b += path(tail, fill="none", stroke="#ffffff", stroke_width=6, stroke_linecap="round")
    for x, y, col in ((148, 334, P[22]), (95, 342, "#ffffff"), (45, 358, "#2fc070")):
        bow = [(x - 24, y - 18), (x + 24, y + 18), (x + 24, y - 18), (x - 24, y + 18)]
        b += polygon(bow, fill=col, stroke=OUT, stroke_width=7, stroke_linejoin="round")
    b += polygon(kite, fill=OUT, stroke=OUT, stroke_width=2 * SW, stroke_linejoin="round")
    b += g(el("rect", x=0, y=0, width=135, height=400, fill=P[22]),
           el("rect", x=134, y=0, width=102, height=400, fill="#ffffff"),
           el("rect", x=235, y=0, width=200, height=400, fill="#2fc070"), clip_path=clip)
    b += polygon(kite, fill=c.grad([(0, "#ffffff", 0.3), (0.5, "#ffffff", 0), (1, "#000000", 0.35)], 0, 0, 1, 1))
    b += path("M185,18 V325 M35,165 H335", stroke=OUT, stroke_width=7, opacity=0.55)
    return b, 285


def s23(c):  # hot-air balloon, blue / yellow / red gores
    env = "M185,22 C290,22 345,95 345,165 C345,235 270,270 235,300 H135 C100,270 25,235 25,165 C25,95 80,22 185,22 Z"
    clip = c.clip(path(env))
    b = path(env, fill=OUT, stroke=OUT, stroke_width=2 * SW, stroke_linejoin="round")
    gores = ""
    cols = ["#4c5cff", P[18], P[7], "#4c5cff", P[18], P[7]]
    for i, col in enumerate(cols):
        x0 = 25 + 320 * i / 6
        x1 = 25 + 320 * (i + 1) / 6
        gores += path(f"M185,10 C{fmt(x0 - (185 - x0) * 0.35)},60 {fmt(x0 - (185 - x0) * 0.2)},250 "
                      f"{fmt(135 + 100 * i / 6)},305 L{fmt(135 + 100 * (i + 1) / 6)},305 "
                      f"C{fmt(x1 - (185 - x1) * 0.2)},250 {fmt(x1 - (185 - x1) * 0.35)},60 185,10 Z", fill=col)
    b += g(gores, clip_path=clip)
    b += path(env, fill=c.grad([(0, "#ffffff", 0.3), (0.5, "#ffffff", 0), (1, "#000000", 0.4)], 0, 0, 1, 0.6))
    b += path("M140,300 L150,335 M230,300 L220,335", stroke=OUT, stroke_width=8)
    b += rrect(138, 328, 94, 50, 10, fill=OUT) + rrect(145, 334, 80, 38, 6, fill=c.vert("#d49050", "#8a5020"))
    b += path("M145,350 H225", stroke="#6a3a10", stroke_width=4)
    return b, 330


def s24(c):  # sun in a sky-blue halo
    sky, sun = P[23], P[18]
    b = circle(CX, CY, 165 + SW, fill=OUT) + circle(CX, CY, 165, fill=c.ball(sky, 0.45, 0.45))
    rays = []
    for i in range(24):
        a = math.radians(i * 15)
        r = 150 if i % 2 == 0 else 88
        rays.append((CX + r * math.cos(a), CY + r * math.sin(a)))
    b += polygon(rays, fill=OUT, stroke=OUT, stroke_width=12, stroke_linejoin="round")
    b += polygon(rays, fill=c.ball(sun, 0.6, 0.2))
    b += circle(CX, CY, 80, fill=OUT) + circle(CX, CY, 72, fill=c.ball(sun, 0.7, 0.15))
    b += circle(CX - 26, CY - 12, 9, fill="#7a4a00") + circle(CX + 26, CY - 12, 9, fill="#7a4a00")
    b += path(f"M{CX - 30},{CY + 18} Q{CX},{CY + 45} {CX + 30},{CY + 18}", fill="none", stroke="#7a4a00",
              stroke_width=8, stroke_linecap="round")
    return b, 320


def s25(c):  # flame, violet outside, orange inside
    outer = "M185,18 C230,90 330,130 320,250 C312,330 255,378 185,378 C115,378 58,330 50,250 C42,170 100,150 118,80 C140,120 150,140 160,150 C170,110 170,60 185,18 Z"
    inner = "M190,130 C215,180 275,210 268,280 C262,330 228,355 185,355 C142,355 108,330 104,282 C100,238 128,220 140,185 C152,210 160,222 168,228 C176,195 178,160 190,130 Z"
    core = "M185,240 C200,265 232,285 228,315 C224,340 205,350 185,350 C165,350 146,340 143,316 C140,292 165,280 185,240 Z"
    b = path(outer, fill=OUT, stroke=OUT, stroke_width=2 * SW, stroke_linejoin="round")
    b += path(outer, fill=c.ball("#6a3ae0", 0.4, 0.35, 0.5, 0.3))
    b += path(inner, fill=c.vert("#ffb070", P[22]))
    b += path(core, fill=c.vert("#fff6b0", "#ffd040"))
    return b, 310


def s26(c):  # gold crown with silver band
    crown = "M35,330 L35,120 L105,200 L185,60 L265,200 L335,120 L335,330 Z"
    b = path(crown, fill=OUT, stroke=OUT, stroke_width=2 * SW, stroke_linejoin="round")
    b += path(crown, fill=c.grad([(0, "#fff2a0"), (0.4, "#ffc63a"), (1, "#b07410")], 0, 0, 0.3, 1))
    b += rrect(35, 265, 300, 65, 8, fill=OUT) + rrect(42, 271, 286, 53, 6, fill=c.vert("#e0e4f0", "#6a6e80", "#a8acb8"))
    for x, col in ((95, "#ff4060"), (185, "#40a0ff"), (275, "#40e080")):
        b += circle(x, 297, 17, fill=OUT) + circle(x, 297, 12, fill=c.ball(col, 0.6, 0.3))
    for x, y in ((35, 120), (185, 60), (335, 120)):
        b += circle(x, y, 22, fill=OUT) + circle(x, y, 15, fill=c.ball("#fff0a0", 0.6, 0.3))
    b += path("M65,230 L105,260 L185,140 L265,260 L305,230", fill="none", stroke="#ffffff", stroke_width=5,
              opacity=0.45, stroke_linejoin="round")
    return b, 320


def s27(c):  # four-leaf clover
    col = P[25]
    heart = "M0,0 C-30,-30 -90,-40 -95,-95 C-98,-135 -50,-150 -30,-118 C-20,-150 40,-150 40,-100 C40,-50 15,-25 0,0 Z"
    leaves = "".join(g(path(heart, fill=OUT, stroke=OUT, stroke_width=2 * SW, stroke_linejoin="round"),
                       transform=f"translate({CX} {CY}) rotate({a})") for a in (45, 135, 225, 315))
    fill = c.ball(col, 0.45, 0.45, 0.5, 0.2)
    leaves += "".join(g(path(heart, fill=fill),
                        path("M0,0 Q-20,-50 -30,-100", fill="none", stroke=lighten(col, 0.5), stroke_width=5,
                             opacity=0.7),
                        transform=f"translate({CX} {CY}) rotate({a})") for a in (45, 135, 225, 315))
    b = path(f"M{CX},{CY} Q{CX + 60},{CY + 120} {CX + 40},{CY + 180}", fill="none", stroke=OUT, stroke_width=24,
             stroke_linecap="round")
    b += path(f"M{CX},{CY} Q{CX + 60},{CY + 120} {CX + 40},{CY + 180}", fill="none", stroke=darken(col, 0.2),
              stroke_width=12, stroke_linecap="round")
    b += leaves + circle(CX, CY, 12, fill=lighten(col, 0.3))
    return b, 300


def s28(c):  # traffic light: yellow / green / red
    b = rrect(95, 20, 180, 360, 60, fill=OUT) + rrect(105, 30, 160, 340, 52, fill=c.grad(
        [(0, "#3a3a48"), (0.5, "#22222c"), (1, "#121218")], 0, 0, 1, 0))
    for y, col in ((90, P[7]), (200, P[18]), (310, P[25])):
        b += circle(185, y, 50, fill=OUT)
        b += circle(185, y, 46, fill=col, opacity=0.35, filter=c.glow(10))
        b += circle(185, y, 42, fill=c.ball(col, 0.65, 0.25))
        b += path(f"M140,{y - 42} Q185,{y - 70} 230,{y - 42}", fill="none", stroke="#15151c", stroke_width=12)
    return b, 270


def s29(c):  # bumble bee
    wing = lambda cx, cy, rot, **a: ellipse(cx, cy, 62, 95, transform=f"rotate({rot} {cx} {cy})", **a)
    b = ""
    for cx, rot in ((140, -30), (230, 30)):
        b += wing(cx, 105, rot, fill=OUT) + wing(cx, 105, rot, fill="#d8f4ff", opacity=0.85)
        b += wing(cx, 105, rot, fill="none", stroke="#ffffff", stroke_width=4)
    body = lambda **a: ellipse(185, 240, 150, 112, **a)
    clip = c.clip(body())
    b += body(fill=OUT, stroke=OUT, stroke_width=2 * SW)
    stripes = "".join(el("rect", x=35 + i * 60, y=100, width=32, height=300, fill="#242428") for i in range(5))
    b += g(body(fill=c.ball(P[4], 0.45, 0.25)), stripes, clip_path=clip)
    b += body(fill=c.grad([(0, "#ffffff", 0.3), (0.5, "#ffffff", 0), (1, "#000000", 0.35)], 0, 0, 0, 1))
    b += circle(295, 220, 16, fill="#ffffff") + circle(298, 222, 9, fill="#111")
    b += path("M305,160 Q320,110 345,100", fill="none", stroke=OUT, stroke_width=8, stroke_linecap="round")
    b += path("M40,240 L18,240", stroke=OUT, stroke_width=16, stroke_linecap="round")
    return b, 320


def s30(c):  # spiral galaxy
    b = circle(CX, CY, 165 + SW, fill=OUT)
    b += circle(CX, CY, 165, fill=c.ball("#2030b0", 0.1, 0.6, 0.5, 0.5))
    for arm in range(2):
        ptsl = []
        for i in range(60):
            t = i / 59 * 3.6
            r = 12 + 40 * t
            a = t + arm * math.pi
            ptsl.append((CX + r * math.cos(a), CY + r * math.sin(a) * 0.85))
        d = "M" + " L".join(f"{fmt(x)},{fmt(y)}" for x, y in ptsl)
        b += path(d, fill="none", stroke=P[10], stroke_width=36, stroke_linecap="round", opacity=0.6,
                  filter=c.glow(8))
        b += path(d, fill="none", stroke="#e0e6ff", stroke_width=10, stroke_linecap="round")
    b += circle(CX, CY, 34, fill="#ffffff", filter=c.glow(10))
    r = Rand(30)
    for i in range(16):
        a, d = r.uniform(0, 6.283), r.uniform(40, 150)
        b += star(CX + d * math.cos(a), CY + d * math.sin(a), r.uniform(5, 11), None, n=4, rot=0, fill="#ffffff")
    return b, 320


def s31(c):  # big white star on a blue star
    b = star(CX, CY + 10, 185, 85, fill=OUT, stroke=OUT, stroke_width=2 * SW, stroke_linejoin="round")
    b += star(CX, CY + 10, 185, 85, fill=c.ball(P[10], 0.3, 0.5, 0.5, 0.4), stroke_linejoin="round")
    b += star(CX, CY + 10, 100, 45, fill=OUT)
    b += star(CX, CY + 10, 88, 40, fill="#ffffff")
    for a in (-18, 54, 126, 198, 270):
        x = CX + 135 * math.cos(math.radians(a))
        y = CY + 10 + 135 * math.sin(math.radians(a))
        b += star(x, y, 12, 5, fill="#ffffff")
    return b, 300


def s32(c):  # crescent moon with little stars
    moon = f"M250,50 A160,160 0 1 0 250,350 A130,130 0 1 1 250,50 Z"
    b = path(moon, fill=OUT, stroke=OUT, stroke_width=2 * SW, stroke_linejoin="round")
    b += path(moon, fill=c.ball("#4e5cff", 0.55, 0.4, 0.3, 0.4))
    b += path("M200,70 A135,135 0 0 0 110,290", fill="none", stroke="#ffffff", stroke_width=6, opacity=0.5,
              stroke_linecap="round")
    for x, y, r in ((270, 160, 24), (318, 240, 16), (245, 270, 12), (305, 110, 11), (220, 200, 10)):
        b += star(x, y, r + 6, (r + 6) * 0.45, fill=OUT) + star(x, y, r, r * 0.45, fill="#ffffff")
    return b, 320


def s33(c):  # tiger face: gold with dark stripes
    gold, dark = P[12], "#2a2a30"
    head = "M50,60 Q70,30 110,70 Q185,50 260,70 Q300,30 320,60 Q335,110 322,160 Q345,260 270,330 Q185,385 100,330 Q25,260 48,160 Q35,110 50,60 Z"
    clip = c.clip(path(head))
    b = path(head, fill=OUT, stroke=OUT, stroke_width=2 * SW, stroke_linejoin="round")
    stripes = ""
    for sx, d in ((1, 0), (-1, 370)):
        for y, l in ((150, 70), (200, 85), (250, 60)):
            x0 = 40 if sx == 1 else 330
            stripes += path(f"M{x0},{y - 14} L{x0 + sx * l},{y} L{x0},{y + 14} Z", fill=dark)
    stripes += path("M160,75 L185,130 L210,75 Z M140,80 L155,110 L170,78 Z M230,80 L215,110 L200,78 Z", fill=dark)
    b += g(path(head, fill=c.ball(gold, 0.4, 0.35, 0.5, 0.3)), stripes, clip_path=clip)
    b += path("M100,280 Q185,225 270,280 Q250,350 185,358 Q120,350 100,280 Z", fill="#fff2dc")
    for ex in (128, 242):
        b += path(f"M{ex - 36},195 Q{ex},165 {ex + 36},195 Q{ex},222 {ex - 36},195 Z", fill="#a0e040")
        b += ellipse(ex, 195, 8, 18, fill="#111")
    b += path("M160,268 H210 L185,292 Z", fill="#e06080", stroke=OUT, stroke_width=5, stroke_linejoin="round")
    b += path("M185,292 V312 M185,312 Q165,330 150,315 M185,312 Q205,330 220,315", fill="none", stroke=OUT,
              stroke_width=6, stroke_linecap="round")
    return b, 320


def s34(c):  # beach ball
    cols = [P[7], "#ffffff", "#30b070", "#ffffff", P[16], "#ffffff", P[12], "#ffffff"]
    b = circle(CX, CY, 165 + SW, fill=OUT)
    for k, col in enumerate(cols):
        a0, a1 = math.radians(k * 45 - 90), math.radians(k * 45 - 45)
        d = (f"M{CX},{CY} L{fmt(CX + 165 * math.cos(a0))},{fmt(CY + 165 * math.sin(a0))} "
             f"A165,165 0 0 1 {fmt(CX + 165 * math.cos(a1))},{fmt(CY + 165 * math.sin(a1))} Z")
        b += path(d, fill=col)
    b += circle(CX, CY, 165, fill=c.grad([(0, "#ffffff", 0.35), (0.45, "#ffffff", 0), (1, "#000000", 0.45)], 0, 0, 1, 1))
    b += circle(CX, CY, 28, fill=OUT) + circle(CX, CY, 20, fill="#ffffff")
    b += gloss(CX - 60, CY - 85, 50, 22, op=0.5)
    return b, 320


def s35(c):  # wrapped peppermint candy
    b = ""
    for sx in (-1, 1):
        x0 = CX + sx * 105
        wrap = f"M{x0},{CY} L{x0 + sx * 78},{CY - 70} Q{x0 + sx * 60},{CY} {x0 + sx * 78},{CY + 70} Z"
        b += path(wrap, fill=OUT, stroke=OUT, stroke_width=2 * SW, stroke_linejoin="round")
        b += path(wrap, fill=c.grad([(0, "#ffd0e0"), (1, P[6])], 0, 0, 1, 1))
        b += path(f"M{x0},{CY} L{x0 + sx * 70},{CY - 40} M{x0},{CY} L{x0 + sx * 70},{CY + 40}",
                  stroke="#ffffff", stroke_width=5, opacity=0.7)
    b += circle(CX, CY, 118 + SW, fill=OUT) + circle(CX, CY, 118, fill="#ffffff")
    for k in range(8):
        a0 = k * 45
        d = (f"M{CX},{CY} Q{fmt(CX + 80 * math.cos(math.radians(a0 + 40)))},{fmt(CY + 80 * math.sin(math.radians(a0 + 40)))} "
             f"{fmt(CX + 118 * math.cos(math.radians(a0 + 30)))},{fmt(CY + 118 * math.sin(math.radians(a0 + 30)))} "
             f"A118,118 0 0 0 {fmt(CX + 118 * math.cos(math.radians(a0)))},{fmt(CY + 118 * math.sin(math.radians(a0)))} "
             f"Q{fmt(CX + 70 * math.cos(math.radians(a0 + 10)))},{fmt(CY + 70 * math.sin(math.radians(a0 + 10)))} {CX},{CY} Z")
        b += path(d, fill=(P[7] if k % 2 == 0 else P[6]))
    b += circle(CX, CY, 118, fill=c.grad([(0, "#ffffff", 0.35), (0.5, "#ffffff", 0), (1, "#000000", 0.35)], 0, 0, 1, 1))
    b += gloss(CX - 40, CY - 60, 36, 16, op=0.6)
    return b, None


def s36(c):  # snowflake: blue, white and light blue
    b = circle(CX, CY, 165 + SW, fill=OUT) + circle(CX, CY, 165, fill=c.ball(P[16], 0.3, 0.5))
    arm = "M0,0 V-140 M0,-60 L-36,-96 M0,-60 L36,-96 M0,-100 L-26,-126 M0,-100 L26,-126"
    arms = "".join(g(path(arm, fill="none", stroke=OUT, stroke_width=30, stroke_linecap="round"),
                     transform=f"translate({CX} {CY}) rotate({a})") for a in range(0, 360, 60))
    arms += "".join(g(path(arm, fill="none", stroke=P[15], stroke_width=20, stroke_linecap="round"),
                      path(arm, fill="none", stroke="#ffffff", stroke_width=9, stroke_linecap="round"),
                      transform=f"translate({CX} {CY}) rotate({a})") for a in range(0, 360, 60))
    b += arms + polygon(regular_points(CX, CY, 30, 6), fill="#ffffff", stroke=P[15], stroke_width=6)
    return b, 320


def s37(c):  # jack-o'-lantern
    col = P[22]
    lobes = lambda **a: (ellipse(110, 215, 95, 140, **a) + ellipse(260, 215, 95, 140, **a)
                         + ellipse(185, 215, 100, 150, **a))
    b = path("M185,75 Q180,35 210,20", fill="none", stroke=OUT, stroke_width=34, stroke_linecap="round")
    b += path("M185,75 Q180,35 210,20", fill="none", stroke="#3a8a30", stroke_width=20, stroke_linecap="round")
    b += lobes(fill=OUT, stroke=OUT, stroke_width=2 * SW)
    fill = c.ball(col, 0.4, 0.4, 0.45, 0.3)
    b += ellipse(110, 215, 95, 140, fill=fill) + ellipse(260, 215, 95, 140, fill=fill)
    b += ellipse(185, 215, 100, 150, fill=fill, stroke=darken(col, 0.35), stroke_width=5)
    glow = "#ffe070"
    b += polygon([(95, 190), (160, 190), (128, 130)], fill=glow, stroke=OUT, stroke_width=6, stroke_linejoin="round")
    b += polygon([(210, 190), (275, 190), (242, 130)], fill=glow, stroke=OUT, stroke_width=6, stroke_linejoin="round")
    b += path("M80,250 Q185,330 290,250 L265,265 L250,245 L230,280 L210,255 L185,290 L160,255 L140,280 L120,245 L105,265 Z",
              fill=glow, stroke=OUT, stroke_width=6, stroke_linejoin="round")
    return b, 320


def s38(c):  # grinning face with its tongue out
    col = P[18]
    b = circle(CX, CY, 165 + SW, fill=OUT) + circle(CX, CY, 165, fill=c.ball(col, 0.55, 0.35))
    b += ellipse(128, 150, 24, 36, fill="#2a1a00") + ellipse(242, 150, 24, 36, fill="#2a1a00")
    b += circle(136, 138, 9, fill="#ffffff") + circle(250, 138, 9, fill="#ffffff")
    b += path("M72,215 Q185,345 298,215 Q185,255 72,215 Z", fill="#3a1400", stroke=OUT, stroke_width=6,
              stroke_linejoin="round")
    b += path("M85,220 Q185,250 285,220 L280,236 Q185,262 90,236 Z", fill="#ffffff")
    b += path("M200,262 Q205,330 245,325 Q280,318 262,258 Z", fill="#ff5070", stroke=OUT, stroke_width=6,
              stroke_linejoin="round")
    b += ellipse(80, 215, 22, 12, fill="#ff8040", opacity=0.5) + ellipse(290, 215, 22, 12, fill="#ff8040", opacity=0.5)
    b += gloss(CX - 70, CY - 105, 48, 20, op=0.45)
    return b, 320


def s39(c):  # water drop
    col = P[23]
    drop = "M185,18 C230,110 330,170 330,255 C330,335 265,382 185,382 C105,382 40,335 40,255 C40,170 140,110 185,18 Z"
    b = path(drop, fill=OUT, stroke=OUT, stroke_width=2 * SW, stroke_linejoin="round")
    b += path(drop, fill=c.ball(col, 0.5, 0.5, 0.4, 0.55))
    b += path("M120,230 C110,280 130,320 170,340", fill="none", stroke="#ffffff", stroke_width=16,
              stroke_linecap="round", opacity=0.75)
    b += circle(118, 200, 10, fill="#ffffff", opacity=0.75)
    b += path("M90,300 Q185,250 280,300", fill="none", stroke=lighten(col, 0.5), stroke_width=6, opacity=0.6)
    return b, 320


def s40(c):  # alien head, glowing green
    col = P[26]
    head = "M185,20 C300,20 345,100 340,170 C335,250 250,330 185,375 C120,330 35,250 30,170 C25,100 70,20 185,20 Z"
    b = path(head, fill=col, opacity=0.6, filter=c.glow(12))
    b += path(head, fill=OUT, stroke=OUT, stroke_width=2 * SW, stroke_linejoin="round")
    b += path(head, fill=c.ball("#60ff90", 0.4, 0.5, 0.5, 0.3))
    b += path(head, fill="none", stroke="#c0ffd0", stroke_width=8, opacity=0.8)
    for sx in (-1, 1):
        b += path(f"M{185 + sx * 25},205 C{185 + sx * 60},235 {185 + sx * 130},215 {185 + sx * 140},150 "
                  f"C{185 + sx * 110},135 {185 + sx * 40},160 {185 + sx * 25},205 Z", fill="#081008",
                  stroke=OUT, stroke_width=4)
        b += ellipse(185 + sx * 95, 168, 14, 8, fill="#ffffff", opacity=0.8,
                     transform=f"rotate({sx * 25} {185 + sx * 95} 168)")
    b += path("M165,300 Q185,312 205,300", fill="none", stroke="#0a3a18", stroke_width=6, stroke_linecap="round")
    return b, 320


def s41(c):  # heart
    col = P[27]
    heart = "M185,370 C120,310 25,250 25,150 C25,85 75,40 130,40 C160,40 180,60 185,80 C190,60 210,40 240,40 C295,40 345,85 345,150 C345,250 250,310 185,370 Z"
    b = path(heart, fill=OUT, stroke=OUT, stroke_width=2 * SW, stroke_linejoin="round")
    b += path(heart, fill=c.ball(col, 0.5, 0.45, 0.35, 0.3))
    b += path("M75,130 C75,95 100,75 125,75", fill="none", stroke="#ffffff", stroke_width=16,
              stroke_linecap="round", opacity=0.8)
    b += circle(75, 162, 8, fill="#ffffff", opacity=0.8)
    return b, 320


def s42(c):  # synthwave sunset: red, orange, green, teal
    b = circle(CX, CY, 165 + SW, fill=OUT)
    clip = c.clip(circle(CX, CY, 165))
    bands = ""
    cols = [P[7], P[5], P[3], P[2]]
    y = CY - 165
    heights = [110, 85, 70, 65]
    for col, h in zip(cols, heights):
        bands += el("rect", x=0, y=y, width=400, height=h, fill=col)
        y += h
    gaps = "".join(el("rect", x=0, y=CY + dy, width=400, height=h, fill=OUT)
                   for dy, h in ((-60, 8), (-10, 11), (35, 14), (78, 16), (120, 18)))
    b += g(bands, gaps, clip_path=clip)
    b += circle(CX, CY, 165, fill=c.grad([(0, "#ffffff", 0.35), (0.5, "#ffffff", 0), (1, "#000000", 0.3)], 0, 0, 0, 1))
    b += circle(CX, CY, 159, fill="none", stroke="#ffffff", stroke_width=4, opacity=0.5)
    return b, 320


def s43(c):  # fire and ice: red sweeping into blue
    r = 165
    b = circle(CX, CY, r + SW, fill=OUT)
    b += circle(CX, CY, r, fill=c.ball("#6a70ff", 0.4, 0.45))
    half = (f"M{CX},{CY - r} A{r},{r} 0 0 0 {CX},{CY + r} A{r / 2},{r / 2} 0 0 0 {CX},{CY} "
            f"A{r / 2},{r / 2} 0 0 1 {CX},{CY - r} Z")
    b += path(half, fill=c.ball(P[28], 0.45, 0.35, 0.3, 0.3))
    b += circle(CX, CY - r / 2, 26, fill=c.ball("#6a70ff", 0.5, 0.3)) + circle(CX, CY + r / 2, 26, fill=c.ball(P[28], 0.5, 0.3))
    b += path(f"M{CX},{CY - r} A{r / 2},{r / 2} 0 0 0 {CX},{CY} A{r / 2},{r / 2} 0 0 1 {CX},{CY + r}", fill="none",
              stroke="#ffffff", stroke_width=6, opacity=0.8)
    b += gloss(CX - 60, CY - 95, 50, 20, op=0.4)
    return b, 320


EMBLEMS = [s00, s01, s02, s03, s04, s05, s06, s07, s08, s09, s10, s11, s12, s13, s14, s15, s16, s17, s18, s19,
           s20, s21, s22, s23, s24, s25, s26, s27, s28, s29, s30, s31, s32, s33, s34, s35, s36, s37, s38, s39,
           s40, s41, s42, s43]

NAMES = ["gem", "ringed planet", "nautilus shell", "frog", "lightning bolt", "fox", "flower", "mushroom",
         "butterfly", "stars and stripes", "tricolour badge", "waving flag", "diamond tricolour", "pennant",
         "target", "rainbow", "owl", "life buoy", "die", "ghost", "grapes", "starry orb", "kite",
         "hot-air balloon", "sun", "flame", "crown", "clover", "traffic light", "bee", "galaxy", "star",
         "crescent moon", "tiger", "beach ball", "peppermint", "snowflake", "pumpkin", "grin", "water drop",
         "alien", "heart", "sunset", "fire and ice"]


# The emblems are drawn on a 400-unit design and shown a little over half that size, beside the
# clasp: the picture hangs at the antenna tip next to a head about 29 units wide, and a full-canvas
# emblem came out as a balloon over the head. The canvas, the clasp and the game's halo stay.
EMBLEM_SCALE = 0.55
EMBLEM_CX = 245      # the shrunken emblem's centre in the view frame, its right edge near the clasp


def shrink(x):
    """Where a view-frame x of the design lands once the emblem is shrunk toward the clasp."""
    return EMBLEM_CX + (x - CX) * EMBLEM_SCALE


def skin_svg(skin):
    c = Ctx()
    body, stem_from = EMBLEMS[skin](c)
    if stem_from is None:
        stem_from = 300
    small = g(body, transform=f"translate({EMBLEM_CX} {CY}) scale({EMBLEM_SCALE}) translate({-CX} {-CY})")
    view = clasp(shrink(stem_from)) + small
    doc_body = g(view, transform="rotate(180 200 200)")
    return document(400, 400, c.defs, doc_body, f"Skin {skin + 1}: {NAMES[skin]}")
