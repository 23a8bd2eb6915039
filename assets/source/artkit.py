"""Small drawing kit for the critter pictures.

Every shape is drawn and, unless told otherwise, also becomes a convex collider part, so the
collider follows the picture by construction. Coordinates are pixels at 100 px per world unit,
y down, the animal standing on y = 0 and facing right. The finished file is cropped to what is
drawn (measured by rendering it with librsvg) so the pivot is the centre of the picture.
"""

import math

import gi

gi.require_version("Rsvg", "2.0")
from gi.repository import Rsvg  # noqa: E402

STROKE = 4.0
EYE = "#2a211c"


def mix(a, b, t):
    """Blend two #rrggbb colours; t = 0 gives a, t = 1 gives b."""
    ca = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    cb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join("%02x" % round(x + (y - x) * t) for x, y in zip(ca, cb))


def outline_of(fill):
    return mix(fill, "#241814", 0.62)


def shade(c, t=0.18):
    return mix(c, "#1e1410", t)


def light(c, t=0.35):
    return mix(c, "#ffffff", t)


def dot(a, x, y, r, colour, opacity=1.0):
    a.raw('<circle cx="%s" cy="%s" r="%s" fill="%s" opacity="%s"/>' % (x, y, r, colour, opacity))


def fmt(v):
    s = "%.1f" % v
    return s[:-2] if s.endswith(".0") else s


def pts_str(pts):
    return " ".join("%s,%s" % (fmt(x), fmt(y)) for x, y in pts)


def rotate(pts, deg, cx, cy):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in pts]


def clean_convex(pts, min_gap=1.2):
    """Drops vertices that sit on top of a neighbour or on a straight line through both."""
    out = list(pts)
    changed = True
    while changed and len(out) > 3:
        changed = False
        for i in range(len(out)):
            a, b, c = out[i - 1], out[i], out[(i + 1) % len(out)]
            if math.dist(a, b) < min_gap:
                del out[i]
                changed = True
                break
            cross = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0])
            if abs(cross) <= 0.02 * math.dist(a, b) * math.dist(b, c):
                del out[i]
                changed = True
                break
    return out


def hull(points):
    pts = sorted(set((round(x, 2), round(y, 2)) for x, y in points))
    if len(pts) < 3:
        return pts

    def half(seq):
        h = []
        for p in seq:
            while len(h) >= 2 and (h[-1][0] - h[-2][0]) * (p[1] - h[-2][1]) - (h[-1][1] - h[-2][1]) * (p[0] - h[-2][0]) <= 0:
                h.pop()
            h.append(p)
        return h

    lower, upper = half(pts), half(reversed(pts))
    return lower[:-1] + upper[:-1]


def reduce_to(pts, limit=8):
    """Shrinks a convex outline to at most `limit` vertices by dropping the flattest corners."""
    pts = clean_convex(pts)
    while len(pts) > limit:
        best, best_i = None, 0
        for i in range(len(pts)):
            a, b, c = pts[i - 1], pts[i], pts[(i + 1) % len(pts)]
            area = abs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]))
            if best is None or area < best:
                best, best_i = area, i
        del pts[best_i]
    return pts


def inflate(pts, d):
    """Moves every edge of a convex polygon outward by d (so the part covers the outline too)."""
    if d <= 0:
        return pts
    area = sum(pts[i - 1][0] * pts[i][1] - pts[i][0] * pts[i - 1][1] for i in range(len(pts)))
    sign = 1 if area > 0 else -1
    lines = []
    for i in range(len(pts)):
        (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % len(pts)]
        l = math.hypot(x2 - x1, y2 - y1)
        nx, ny = sign * (y2 - y1) / l, -sign * (x2 - x1) / l
        lines.append(((x1 + nx * d, y1 + ny * d), (x2 - x1, y2 - y1)))
    out = []
    for i in range(len(lines)):
        (p, r), (q, s) = lines[i - 1], lines[i]
        den = r[0] * s[1] - r[1] * s[0]
        if abs(den) < 1e-9:
            out.append(q)
            continue
        t = ((q[0] - p[0]) * s[1] - (q[1] - p[1]) * s[0]) / den
        out.append((p[0] + r[0] * t, p[1] + r[1] * t))
    return out


class Art:
    def __init__(self, name):
        self.name = name
        self.els = []
        self.parts = []

    # -- collider -------------------------------------------------------------------------
    def part(self, pts):
        """An explicit convex collider part (at most 8 vertices after tidying)."""
        self.parts.append(reduce_to(hull(pts)))

    # -- shapes -----------------------------------------------------------------------------
    def _style(self, fill, stroke, sw):
        if stroke is False:
            return 'fill="%s"' % fill
        colour = stroke if isinstance(stroke, str) else outline_of(fill)
        return 'fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round"' % (fill, colour, fmt(sw))

    def ell(self, cx, cy, rx, ry, fill, rot=0, collide=True, stroke=True, sw=STROKE, grow=1.035):
        t = ' transform="rotate(%s %s %s)"' % (fmt(rot), fmt(cx), fmt(cy)) if rot else ""
        geom = '<ellipse cx="%s" cy="%s" rx="%s" ry="%s"%s/>' % (fmt(cx), fmt(cy), fmt(rx), fmt(ry), t)
        self.els.append(geom.replace("<ellipse ", "<ellipse %s " % self._style(fill, stroke, sw)))
        if collide:
            ring = []
            for k in range(8):
                a = math.radians(22.5 + 45 * k)
                ex = (rx + (sw / 2 if stroke is not False else 0)) * grow
                ey = (ry + (sw / 2 if stroke is not False else 0)) * grow
                ring.append((cx + ex * math.cos(a), cy + ey * math.sin(a)))
            self.parts.append(reduce_to(rotate(ring, rot, cx, cy)))
        return geom

    def circ(self, cx, cy, r, fill, **kw):
        return self.ell(cx, cy, r, r, fill, **kw)

    def poly(self, pts, fill, r=8, collide=True, stroke=True, sw=STROKE):
        """A convex polygon with softly rounded corners."""
        n = len(pts)
        ins, outs = [], []
        for i in range(n):
            v, p, q = pts[i], pts[i - 1], pts[(i + 1) % n]
            tp = min(0.5, r / max(math.dist(v, p), 1e-6))
            tq = min(0.5, r / max(math.dist(v, q), 1e-6))
            ins.append((v[0] + (p[0] - v[0]) * tp, v[1] + (p[1] - v[1]) * tp))
            outs.append((v[0] + (q[0] - v[0]) * tq, v[1] + (q[1] - v[1]) * tq))
        d = "M%s,%s" % (fmt(outs[0][0]), fmt(outs[0][1]))
        for i in list(range(1, n)) + [0]:
            d += " L%s,%s Q%s,%s %s,%s" % (fmt(ins[i][0]), fmt(ins[i][1]), fmt(pts[i][0]), fmt(pts[i][1]),
                                             fmt(outs[i][0]), fmt(outs[i][1]))
        self.els.append('<path d="%s Z" %s/>' % (d, self._style(fill, stroke, sw)))
        geom = '<path d="%s Z"/>' % d
        if collide:
            if 2 * n <= 8:
                ring = []
                for i in range(n):
                    # Just outside the chord, hugging the rounded corner.
                    mid = (0.25 * ins[i][0] + 0.5 * pts[i][0] + 0.25 * outs[i][0],
                           0.25 * ins[i][1] + 0.5 * pts[i][1] + 0.25 * outs[i][1])
                    ring += [ins[i], mid, outs[i]] if 3 * n <= 8 else [ins[i], outs[i]]
                self.parts.append(reduce_to(inflate(hull(ring), sw / 2 * 0.9 if stroke is not False else 0)))
            else:
                self.parts.append(reduce_to(inflate(hull(
                    [(0.25 * a[0] + 0.5 * v[0] + 0.25 * b[0], 0.25 * a[1] + 0.5 * v[1] + 0.25 * b[1])
                     for a, v, b in zip(ins, pts, outs)]), sw / 2 * 0.9 if stroke is not False else 0)))
        return geom

    def rect(self, x, y, w, h, fill, r=6, **kw):
        return self.poly([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], fill, r=r, **kw)

    def leg(self, x, top, w, fill, bottom=0.0, hoof=None, hoof_h=9, taper=0.0, r=None):
        """A standing leg from `top` down to the ground line, optionally with a hoof or paw."""
        r = w * 0.35 if r is None else r
        self.poly([(x - w / 2, top), (x + w / 2, top), (x + w / 2 - taper, bottom), (x - w / 2 + taper, bottom)],
                  fill, r=r)
        if hoof:
            hw = w - 2 * taper
            self.poly([(x - hw / 2, bottom - hoof_h), (x + hw / 2, bottom - hoof_h), (x + hw / 2, bottom),
                       (x - hw / 2, bottom)], hoof, r=min(r, hoof_h / 2), collide=False)

    def path(self, d, fill, stroke=True, sw=STROKE, extra=""):
        """A free shape drawn only; add parts with part() where it should collide."""
        self.els.append('<path d="%s" %s%s/>' % (d, self._style(fill, stroke, sw), extra))

    def line(self, d, colour, sw=STROKE, cap="round"):
        self.els.append('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="%s" '
                        'stroke-linejoin="round"/>' % (d, colour, fmt(sw), cap))

    def eye(self, x, y, r=5.5):
        self.els.append('<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (fmt(x), fmt(y), fmt(r), EYE))
        self.els.append('<circle cx="%s" cy="%s" r="%s" fill="#ffffff"/>' % (
            fmt(x + r * 0.3), fmt(y - r * 0.35), fmt(r * 0.38)))

    def blush(self, x, y, rx=7, ry=4.5, colour="#f19a9a"):
        self.els.append('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" opacity="0.55"/>' % (
            fmt(x), fmt(y), fmt(rx), fmt(ry), colour))

    def clip(self, shapes):
        """Starts a group clipped to the given shapes (geometry returned by ell/poly/rect)."""
        cid = "%s-clip%d" % (self.name, len(self.els))
        self.els.append('<clipPath id="%s">%s</clipPath><g clip-path="url(#%s)">' % (cid, "".join(shapes), cid))

    def end(self):
        self.els.append("</g>")

    def raw(self, text):
        self.els.append(text)

    # -- output -----------------------------------------------------------------------------
    def _canvas(self, body, w, h, tx, ty):
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
                '<g transform="translate(%s %s)">%s</g></svg>' % (w, h, w, h, fmt(tx), fmt(ty), body))

    def crop(self):
        """Finds the drawn extent by rendering the picture on a large canvas."""
        body = "".join(self.els)
        cw, ch, ox, oy = 1400, 1000, 700, 800
        svg = self._canvas(body, cw, ch, ox, oy)
        pix = Rsvg.Handle.new_from_data(svg.encode()).get_pixbuf()
        data, stride = pix.get_pixels(), pix.get_rowstride()
        xs, ys = [], []
        for y in range(ch):
            row = data[y * stride:y * stride + cw * 4]
            alpha = row[3::4]
            if any(alpha):
                ys.append(y)
                first = next(i for i, a in enumerate(alpha) if a)
                last = cw - 1 - next(i for i, a in enumerate(reversed(alpha)) if a)
                xs += [first, last]
        if not ys or min(xs) == 0 or max(xs) == cw - 1 or min(ys) == 0 or max(ys) == ch - 1:
            raise RuntimeError(self.name + ": drawing is empty or leaves the canvas")
        # Whole pixels with one pixel of air; the collider cannot poke out of the drawing's frame.
        x0, y0 = min(xs) - ox - 1, min(ys) - oy - 1
        x1, y1 = max(xs) - ox + 2, max(ys) - oy + 2
        for p in self.parts:
            for x, y in p:
                x0, y0, x1, y1 = min(x0, math.floor(x)), min(y0, math.floor(y)), max(x1, math.ceil(x)), max(y1, math.ceil(y))
        return x0, y0, x1 - x0, y1 - y0

    def svg(self, title, show_collider=False):
        x0, y0, w, h = self.crop()
        lines = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % (w, h, w, h),
                 "<title>%s</title>" % title,
                 '<g transform="translate(%s %s)">' % (fmt(-x0), fmt(-y0))]
        lines += ["  " + e for e in self.els]
        lines.append("</g>")
        if show_collider:
            lines.append('<g id="collider-preview" fill="#ff0050" fill-opacity="0.18" stroke="#d00040" stroke-width="1.2">')
        else:
            lines.append('<g id="collider" display="none">')
        for p in self.parts:
            lines.append('  <polygon points="%s"/>' % pts_str([(x - x0, y - y0) for x, y in p]))
        lines.append("</g>")
        lines.append("</svg>")
        return "\n".join(lines) + "\n"
