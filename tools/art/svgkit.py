"""Small helpers for writing the game's SVG art by hand-picked numbers.

Everything is plain string building: no dependencies beyond the standard library, so the
art can be regenerated on any machine with python3.
"""

import math
import re


def fmt(v):
    """Numbers with at most two decimals and no trailing zeros keep the files small and stable."""
    if isinstance(v, str):
        return v
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def pts(points):
    return " ".join(f"{fmt(x)},{fmt(y)}" for x, y in points)


def hexrgb(c):
    c = c.lstrip("#")
    return int(c[0:2], 16), int(c[2:4], 16), int(c[4:6], 16)


def rgbhex(r, g, b):
    cl = lambda v: max(0, min(255, int(round(v))))
    return f"#{cl(r):02x}{cl(g):02x}{cl(b):02x}"


def mix(a, b, t):
    ra, ga, ba = hexrgb(a)
    rb, gb, bb = hexrgb(b)
    return rgbhex(ra + (rb - ra) * t, ga + (gb - ga) * t, ba + (bb - ba) * t)


def lighten(c, t):
    return mix(c, "#ffffff", t)


def darken(c, t):
    return mix(c, "#000000", t)


def star_points(cx, cy, r_out, r_in, n=5, rot=-90.0):
    out = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + 180.0 * i / n)
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def star(cx, cy, r_out, r_in=None, n=5, rot=-90.0, **attrs):
    if r_in is None:
        r_in = r_out * 0.45
    return el("polygon", points=pts(star_points(cx, cy, r_out, r_in, n, rot)), **attrs)


def regular_points(cx, cy, r, n, rot=-90.0):
    return [(cx + r * math.cos(math.radians(rot + 360.0 * i / n)),
             cy + r * math.sin(math.radians(rot + 360.0 * i / n))) for i in range(n)]


def move_path(d, scale, tx, ty):
    """Scales and moves a path of absolute commands, so gradients in user space span it whole."""
    out = []
    cmd = None
    nums = []

    def flush():
        if cmd is None:
            return
        vals = []
        for i, v in enumerate(nums):
            if cmd == "H":
                vals.append(v * scale + tx)
            elif cmd == "V":
                vals.append(v * scale + ty)
            else:
                vals.append(v * scale + (tx if i % 2 == 0 else ty))
        out.append(cmd + " ".join(fmt(v) for v in vals))

    for tok in re.findall(r"[A-Za-z]|-?[0-9]*\.?[0-9]+", d):
        if tok.isalpha():
            flush()
            if tok not in "MLHVCSQTZ":
                raise ValueError("only absolute commands: " + tok)
            cmd, nums = tok, []
        else:
            nums.append(float(tok))
    flush()
    return " ".join(out)


def attr_name(k):
    k = k.rstrip("_")
    return k.replace("__", ":").replace("_", "-")


def el(tag, text=None, **attrs):
    # Element opacity makes librsvg paint the element into a canvas-sized scratch surface first;
    # on a plain shape the same look comes from fill and stroke opacity at a fraction of the cost.
    if tag in ("circle", "ellipse", "rect", "path", "polygon", "use", "text") and \
            attrs.get("opacity") is not None and attrs.get("filter") is None:
        op = attrs.pop("opacity")
        attrs["fill_opacity"] = op
        attrs["stroke_opacity"] = op
    a = "".join(f' {attr_name(k)}="{fmt(v)}"' for k, v in attrs.items() if v is not None)
    if text is None:
        return f"<{tag}{a}/>"
    return f"<{tag}{a}>{text}</{tag}>"


def g(*children, **attrs):
    return el("g", "".join(children), **attrs)


def linear(id_, stops, x1=0, y1=0, x2=0, y2=1, units=None):
    s = "".join(el("stop", offset=fmt(o), stop_color=c,
                   stop_opacity=(None if op == 1 else fmt(op)))
                for o, c, op in _stops(stops))
    return el("linearGradient", s, id=id_, x1=x1, y1=y1, x2=x2, y2=y2, gradientUnits=units)


def radial(id_, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, units=None):
    s = "".join(el("stop", offset=fmt(o), stop_color=c,
                   stop_opacity=(None if op == 1 else fmt(op)))
                for o, c, op in _stops(stops))
    return el("radialGradient", s, id=id_, cx=cx, cy=cy, r=r, fx=fx, fy=fy, gradientUnits=units)


def _stops(stops):
    for s in stops:
        if len(s) == 2:
            yield s[0], s[1], 1
        else:
            yield s


def _region(w, h):
    # the canvas and a margin: a glow never looks cut square, and nothing off the canvas is blurred
    m = 0.1 * max(w, h)
    return dict(filterUnits="userSpaceOnUse", x=-m, y=-m, width=w + 2 * m, height=h + 2 * m)


def blur_filter(id_, std, w, h):
    """A plain Gaussian blur, used for soft light behind shapes; w x h is the canvas."""
    return el("filter", el("feGaussianBlur", stdDeviation=std), id=id_, **_region(w, h))


def glow_filter(id_, std, w, h, strength=1):
    """The shape plus a blurred copy of itself underneath: a neon tube."""
    merges = "".join(el("feMergeNode", in_="b") for _ in range(strength))
    body = (el("feGaussianBlur", in_="SourceGraphic", stdDeviation=std, result="b")
            + el("feMerge", merges + el("feMergeNode", in_="SourceGraphic")))
    return el("filter", body, id=id_, **_region(w, h))


def document(w, h, defs, body, title):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n'
            f"<title>{title}</title>\n"
            f"<defs>{''.join(defs)}</defs>\n"
            f"{body}\n</svg>\n")


def text(x, y, s, size, fill, anchor="middle", weight="bold", family="DejaVu Sans", **attrs):
    s = s.replace("&", "&amp;").replace("<", "&lt;")
    return el("text", s, x=x, y=y, font_family=family, font_weight=weight, font_size=size,
              text_anchor=anchor, fill=fill, **attrs)


def rrect(x, y, w, h, r, **attrs):
    return el("rect", x=x, y=y, width=w, height=h, rx=r, ry=r, **attrs)


def circle(cx, cy, r, **attrs):
    return el("circle", cx=cx, cy=cy, r=r, **attrs)


def ellipse(cx, cy, rx, ry, **attrs):
    return el("ellipse", cx=cx, cy=cy, rx=rx, ry=ry, **attrs)


def path(d, **attrs):
    return el("path", d=d, **attrs)


def polygon(points, **attrs):
    return el("polygon", points=pts(points), **attrs)


class Rand:
    """A tiny deterministic generator so the art comes out byte-identical on every run."""

    def __init__(self, seed):
        self.s = (seed * 2654435761 + 12345) & 0xFFFFFFFF or 1

    def next(self):
        # xorshift32
        s = self.s
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.s = s & 0xFFFFFFFF
        return self.s / 4294967296.0

    def uniform(self, a, b):
        return a + (b - a) * self.next()

    def choice(self, seq):
        return seq[int(self.next() * len(seq)) % len(seq)]
