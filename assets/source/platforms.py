"""The two floating islands the tower stands on.

The walkable top is flat and is the top edge of the picture: the tower height is measured from
the picture's top, so nothing may stick up above the grass.
"""

from artkit import mix
from registry import platform

GRASS = "#7cc75a"
GRASS_DARK = "#4f9a3c"
SOIL = "#b07a4a"
SOIL_DARK = "#8a5a34"
ROCK = "#9a8f86"


def island(a, w):
    h = 128
    top = 0
    left, right = -w / 2, w / 2
    soil = [(left + 4, top + 10), (right - 4, top + 10), (right - 12, top + 56), (right - w * 0.14, top + 86),
            (left + w * 0.14, top + 86), (left + 12, top + 56)]
    # hanging rocky bottom
    tip = [(left + w * 0.18, top + 78), (right - w * 0.18, top + 78), (right - w * 0.3, top + h - 14),
           (w * 0.05, top + h), (-w * 0.07, top + h), (left + w * 0.3, top + h - 14)]
    a.poly(tip, SOIL_DARK, r=10, collide=False)
    a.poly(soil, SOIL, r=14, collide=False)
    for x, y, rx, ry in ((left + w * 0.2, 52, 14, 9), (left + w * 0.45, 66, 11, 7), (right - w * 0.3, 48, 16, 10),
                         (right - w * 0.15, 64, 9, 6), (-w * 0.02, 100, 10, 6), (left + w * 0.32, 36, 8, 5)):
        a.ell(x, y, rx, ry, ROCK, collide=False, sw=3)
    # grass cap with a wavy lower edge
    waves = max(6, int(w / 34))
    d = "M%.1f,%.1f L%.1f,%.1f" % (left + 2, top + 2 + 8, left + 10, top + 2)
    d += " L%.1f,%.1f Q%.1f,%.1f %.1f,%.1f" % (right - 10, top + 2, right - 2, top + 2, right - 2, top + 10)
    step = (w - 4) / waves
    x = right - 2
    for k in range(waves):
        nx = x - step
        d += " Q%.1f,%.1f %.1f,%.1f" % ((x + nx) / 2, top + 34 if k % 2 == 0 else top + 26, nx, top + 20)
        x = nx
    d += " Z"
    a.path(d, GRASS)
    a.raw('<path d="M%.1f,%.1f L%.1f,%.1f" stroke="%s" stroke-width="3" stroke-linecap="round" opacity="0.6"/>' % (
        left + 14, top + 9, right - 14, top + 9, mix(GRASS, "#ffffff", 0.4)))
    for k in range(int(w / 60)):
        gx = left + 30 + k * 60 + (k % 3) * 7
        a.raw('<path d="M%.1f,24 q3,-6 5,-9 q1,5 4,9" fill="none" stroke="%s" stroke-width="2.5" stroke-linecap="round" '
              'stroke-linejoin="round"/>' % (gx, GRASS_DARK))
    # collider: the slab down to the rocks, then the hanging tip; the top edge is the picture's top
    a.part([(left, top), (right, top), (right - 2, top + 20), (right - 12, top + 58), (right - w * 0.14, top + 88),
            (left + w * 0.14, top + 88), (left + 12, top + 58), (left + 2, top + 20)])
    a.part([(left + w * 0.18, top + 78), (right - w * 0.18, top + 78), (right - w * 0.3, top + h - 13),
            (w * 0.05, top + h + 1), (-w * 0.07, top + h + 1), (left + w * 0.3, top + h - 13)])


@platform("ground_normal", "Floating island (normal ground)")
def ground_normal(a):
    island(a, 500)


@platform("ground_small", "Floating island (small ground)")
def ground_small(a):
    island(a, 300)
