"""Cats, dogs, bears and apes."""

import math

from artkit import dot, light, mix, outline_of, shade
from registry import animal

NOSE = "#3a2c2a"


def paw_leg(a, x, top, w, fill, paw=None):
    a.leg(x, top, w, fill, r=w * 0.45)
    if paw:
        a.ell(x + 2, -5, w / 2 + 1, 5, paw, collide=False, stroke=False)


def cat_head(a, cx, cy, r, fur, ear_inner, muzzle="#fbf6ee", nose="#e58c8c"):
    a.poly([(cx - r * 0.75, cy - r * 0.45), (cx - r * 0.55, cy - r * 1.15), (cx - r * 0.1, cy - r * 0.8)], fur, r=5)
    a.poly([(cx + r * 0.1, cy - r * 0.85), (cx + r * 0.5, cy - r * 1.15), (cx + r * 0.7, cy - r * 0.5)], fur, r=5)
    a.poly([(cx - r * 0.6, cy - r * 0.6), (cx - r * 0.52, cy - r * 0.95), (cx - r * 0.25, cy - r * 0.75)],
           ear_inner, r=3, collide=False, stroke=False)
    head = a.ell(cx, cy, r, r * 0.88, fur)
    a.ell(cx + r * 0.45, cy + r * 0.3, r * 0.5, r * 0.36, muzzle, collide=False, stroke=False)
    a.poly([(cx + r * 0.72, cy + r * 0.02), (cx + r * 0.98, cy + r * 0.02), (cx + r * 0.86, cy + r * 0.2)], nose,
           r=2, collide=False, stroke=False)
    a.line("M%s,%s q-6,6 -12,2" % (cx + r * 0.86, cy + r * 0.22), outline_of(fur), sw=2.5)
    a.eye(cx + r * 0.3, cy - r * 0.12, r * 0.17)
    return head


@animal(18, "Cheetah")
def cheetah(a):
    fur = "#edc16f"
    spot = "#3b2f27"
    a.line("M-58,-78 C-84,-72 -88,-48 -84,-30 C-82,-24 -74,-24 -74,-34", outline_of(fur), sw=16)
    a.line("M-58,-78 C-84,-72 -88,-48 -84,-30 C-82,-24 -74,-24 -74,-34", fur, sw=11)
    for t in (-56, -46, -38):
        dot(a, -85, t, 4.5, spot)
    paw_leg(a, -32, -72, 14, shade(fur))
    paw_leg(a, 40, -72, 14, shade(fur))
    legs = [a.rect(-46 - 7.5, -72, 15, 72, fur, r=6), a.rect(26 - 7.5, -72, 15, 72, fur, r=6)]
    body = a.ell(-2, -78, 64, 22, fur)
    a.clip([body] + legs)
    for x, y in ((-50, -84), (-36, -92), (-20, -86), (-4, -94), (12, -86), (28, -92), (44, -84), (-28, -72),
                 (-10, -74), (8, -72), (26, -74), (-44, -72), (-46, -58), (-44, -36), (26, -60), (28, -38),
                 (40, -74)):
        dot(a, x, y, 4, spot)
    a.ell(0, -60, 48, 6, light(fur, 0.5), stroke=False, collide=False)
    a.end()
    head = cat_head(a, 74, -92, 20, fur, "#c98a5a")
    a.clip([head])
    a.line("M78,-92 C80,-84 84,-78 88,-74", spot, sw=3)
    a.end()


def stripes(a, pts, colour, sw=6):
    for x, y, dx, dy in pts:
        a.line("M%s,%s q%s,%s %s,%s" % (x, y, dx * 0.6 + 4, dy * 0.5, dx, dy), colour, sw=sw)


@animal(28, "White tiger")
def white_tiger(a):
    fur = "#f4f1ec"
    stripe = "#2f2c33"
    a.line("M-64,-70 C-84,-74 -90,-104 -78,-122", outline_of(fur), sw=16)
    a.line("M-64,-70 C-84,-74 -90,-104 -78,-122", fur, sw=11)
    for y in (-84, -100, -114):
        a.line("M-90,%d l14,2" % y, stripe, sw=4)
    paw_leg(a, -36, -58, 21, "#dcd8d2")
    paw_leg(a, 40, -58, 21, "#dcd8d2")
    legs = [a.rect(-52 - 11, -60, 22, 60, fur, r=9), a.rect(24 - 11, -60, 22, 60, fur, r=9)]
    body = a.ell(-4, -64, 66, 30, fur)
    a.clip([body] + legs)
    stripes(a, [(-50, -96, -4, 30), (-32, -98, -2, 34), (-14, -98, 0, 30), (4, -98, 2, 32), (22, -96, 2, 26)], stripe)
    a.ell(-4, -38, 50, 8, "#e2ddd5", stroke=False, collide=False)
    a.end()
    head = cat_head(a, 70, -84, 30, fur, "#f0b9b9")
    a.clip([head])
    a.line("M52,-108 l6,8 M60,-112 l4,9 M46,-96 l10,4 M44,-84 l10,2", stripe, sw=4)
    a.end()


@animal(87, "Snow leopard")
def snow_leopard(a):
    fur = "#e4e1d8"
    ros = "#5b5a5f"
    tail = "M-58,-70 C-96,-66 -110,-100 -96,-126 C-88,-140 -70,-138 -70,-124"
    a.line(tail, outline_of(fur), sw=22)
    a.line(tail, fur, sw=17)
    a.part([(-58, -80), (-60, -60), (-96, -68), (-108, -96), (-92, -100)])
    a.part([(-108, -98), (-92, -102), (-84, -130), (-100, -134)])
    a.part([(-100, -132), (-88, -144), (-72, -142), (-62, -126), (-78, -122), (-86, -126)])
    for x, y in ((-98, -80), (-106, -104), (-92, -128)):
        a.raw('<circle cx="%d" cy="%d" r="4.5" fill="none" stroke="%s" stroke-width="2.5"/>' % (x, y, ros))
    paw_leg(a, -34, -52, 18, shade(fur, 0.1))
    paw_leg(a, 38, -52, 18, shade(fur, 0.1))
    legs = [a.rect(-50 - 9.5, -54, 19, 54, fur, r=8), a.rect(22 - 9.5, -54, 19, 54, fur, r=8)]
    body = a.ell(-2, -62, 62, 26, fur)
    a.clip([body] + legs)
    for x, y in ((-44, -70), (-26, -78), (-8, -72), (10, -78), (28, -70), (-36, -56), (-16, -54), (4, -56),
                 (22, -54), (-50, -30), (20, -30)):
        a.raw('<circle cx="%d" cy="%d" r="5" fill="none" stroke="%s" stroke-width="3"/>' % (x, y, ros))
    a.end()
    head = cat_head(a, 66, -76, 22, fur, "#d6c8c8", nose="#d99a9a")
    a.clip([head])
    for x, y in ((56, -92), (64, -96), (50, -84)):
        dot(a, x, y, 2.5, ros)
    a.end()


@animal(52, "Lion (male)")
def lion(a):
    fur = "#e0aa5a"
    mane = "#a8622c"
    a.line("M-62,-84 C-82,-84 -90,-70 -90,-50", outline_of(fur), sw=6)
    a.line("M-62,-84 C-82,-84 -90,-70 -90,-50", fur, sw=3)
    a.ell(-90, -46, 8, 10, mane, collide=False)
    paw_leg(a, -34, -58, 20, shade(fur))
    paw_leg(a, 36, -58, 20, shade(fur))
    paw_leg(a, -50, -60, 21, fur)
    paw_leg(a, 20, -60, 21, fur)
    a.ell(-6, -72, 64, 30, fur)
    # the mane: a ring of tufts with a solid core that collides
    for k in range(12):
        t = 2 * math.pi * k / 12
        a.circ(58 + 36 * math.cos(t), -96 + 36 * math.sin(t), 14, mane, collide=False)
    a.circ(58, -96, 44, mane)
    cat_head(a, 66, -92, 27, fur, "#c98a5a", muzzle="#f6e3c0", nose="#8a4c3a")


@animal(55, "Wolf")
def wolf(a):
    fur = "#8d919a"
    belly = "#e6e4df"
    a.path("M-52,-90 C-80,-88 -92,-62 -92,-40 C-84,-44 -78,-54 -72,-62 C-66,-72 -56,-78 -50,-78 Z", fur)
    a.path("M-92,-40 C-88,-46 -86,-50 -82,-52 L-88,-58 Z", "#3c3e44", stroke=False)
    paw_leg(a, -30, -66, 15, shade(fur))
    paw_leg(a, 40, -66, 15, shade(fur))
    paw_leg(a, -44, -68, 16, fur, paw=belly)
    paw_leg(a, 26, -68, 16, fur, paw=belly)
    body = a.ell(-2, -80, 58, 24, fur)
    a.clip([body])
    a.ell(6, -58, 44, 12, belly, stroke=False, collide=False)
    a.path("M-40,-104 C-10,-110 20,-108 40,-100 C20,-96 -10,-96 -40,-98 Z", "#6d717a", stroke=False)
    a.end()
    a.poly([(44, -118), (52, -142), (62, -116)], fur, r=4)
    a.poly([(58, -114), (70, -136), (76, -110)], fur, r=4)
    a.poly([(36, -110), (72, -118), (110, -96), (104, -84), (52, -70)], fur, r=12)
    a.poly([(60, -84), (104, -88), (100, -80), (62, -74)], belly, r=6, collide=False, stroke=False)
    a.ell(106, -94, 6, 5, NOSE, collide=False)
    a.eye(70, -104, 4.5)


@animal(83, "Fox (Ezo red fox)")
def fox(a):
    fur = "#e07b34"
    white = "#fbf3e6"
    black = "#3a2c28"
    tail = "M-44,-62 C-70,-66 -98,-52 -104,-30 C-92,-26 -70,-34 -46,-46 Z"
    a.path(tail, fur)
    a.path("M-104,-30 C-100,-40 -94,-44 -86,-46 C-88,-36 -90,-32 -92,-29 Z", white, stroke=False)
    a.part([(-44, -64), (-70, -64), (-96, -52), (-104, -30), (-80, -30), (-48, -44)])
    paw_leg(a, -22, -46, 12, black)
    paw_leg(a, 34, -46, 12, black)
    paw_leg(a, -34, -48, 13, fur)
    paw_leg(a, 22, -48, 13, fur)
    for x in (-34, 22):
        a.rect(x - 6.5, -20, 13, 20, black, r=5, collide=False)
    body = a.ell(0, -58, 48, 20, fur)
    a.clip([body])
    a.ell(26, -40, 26, 12, white, stroke=False, collide=False)
    a.end()
    a.poly([(42, -92), (48, -116), (60, -92)], fur, r=4)
    a.poly([(56, -90), (68, -112), (74, -88)], fur, r=4)
    a.poly([(47, -96), (49, -108), (55, -97)], black, r=2, collide=False, stroke=False)
    a.poly([(34, -86), (70, -94), (100, -72), (94, -62), (46, -52)], fur, r=11)
    a.poly([(58, -64), (96, -68), (92, -60), (58, -56)], white, r=5, collide=False, stroke=False)
    a.ell(98, -71, 5, 4, NOSE, collide=False)
    a.eye(68, -80, 4.5)


# -- bears ---------------------------------------------------------------------------------------

@animal(81, "Polar bear")
def polar_bear(a):
    fur = "#f3efe4"
    a.leg(-44, -58, 28, "#ddd7c9", r=12)
    a.leg(44, -58, 28, "#ddd7c9", r=12)
    a.leg(-62, -60, 30, fur, r=12)
    a.leg(24, -60, 30, fur, r=12)
    a.ell(-8, -76, 80, 42, fur)
    a.circ(62, -112, 9, fur)
    a.poly([(46, -106), (92, -110), (126, -84), (118, -68), (64, -56)], fur, r=16)
    a.ell(120, -80, 7, 6, NOSE, collide=False)
    a.line("M106,-66 q6,2 12,-2", outline_of(fur), sw=2.5)
    a.eye(90, -96, 5)
    a.blush(100, -80, 6, 4)
    for x in (-62, 24):
        for dx in (-8, 0, 8):
            a.line("M%d,-6 l0,4" % (x + dx), outline_of(fur), sw=2.5)


@animal(82, "Panda (sitting)")
def panda(a):
    white = "#f8f6f2"
    black = "#2e2c30"
    a.ell(-26, -12, 22, 13, black)
    a.ell(0, -58, 52, 56, white)
    a.ell(34, -12, 24, 13, black)
    a.ell(46, -12, 10, 8, "#595560", collide=False, stroke=False)
    a.poly([(14, -104), (46, -100), (48, -44), (30, -40)], black, r=12)
    a.circ(-26, -148, 14, black)
    a.circ(30, -148, 14, black)
    a.ell(4, -118, 42, 36, white)
    a.ell(-12, -120, 11, 14, black, rot=25, collide=False, stroke=False)
    a.ell(22, -120, 11, 14, black, rot=-25, collide=False, stroke=False)
    for x in (-10, 20):
        dot(a, x, -121, 4, "#ffffff")
        dot(a, x + 1, -121, 2.5, black)
    a.ell(5, -104, 7, 5, black, collide=False, stroke=False)
    a.line("M5,-100 l0,5 M-2,-94 q7,5 14,0", black, sw=2.5)
    a.blush(-18, -102, 6, 4)
    a.blush(28, -102, 6, 4)


@animal(42, "Red panda")
def red_panda(a):
    fur = "#c8582b"
    dark = "#3c2420"
    cream = "#fbf1df"
    tail = "M-46,-66 C-80,-74 -100,-58 -106,-36 C-96,-30 -80,-40 -48,-48 Z"
    a.path(tail, fur)
    a.clip([tail.join(['<path d="', '"/>'])])
    for x in (-96, -80, -64):
        a.line("M%d,-80 l-6,60" % x, "#8a3a20", sw=8)
    a.end()
    a.path(tail, "none", stroke=outline_of(fur))
    a.part([(-46, -68), (-80, -72), (-102, -54), (-106, -36), (-90, -34), (-48, -46)])
    a.leg(-26, -44, 15, dark, r=6)
    a.leg(34, -44, 15, dark, r=6)
    a.leg(-38, -46, 16, dark, r=6)
    a.leg(22, -46, 16, dark, r=6)
    body = a.ell(-2, -56, 50, 22, fur)
    a.clip([body])
    a.ell(0, -36, 44, 10, dark, stroke=False, collide=False)
    a.end()
    a.circ(46, -100, 11, fur)
    a.circ(80, -100, 11, fur)
    dot(a, 46, -100, 5, cream)
    dot(a, 80, -100, 5, cream)
    head = a.ell(64, -76, 28, 24, fur)
    a.clip([head])
    a.ell(80, -62, 18, 12, cream, stroke=False, collide=False)
    a.ell(56, -84, 8, 6, cream, stroke=False, collide=False)
    a.ell(80, -86, 7, 5, cream, stroke=False, collide=False)
    a.line("M66,-76 C64,-66 60,-58 54,-52", "#8a3a20", sw=5)
    a.end()
    a.ell(90, -68, 5, 4, NOSE, collide=False)
    a.eye(72, -76, 4.5)


@animal(80, "Koala")
def koala(a):
    fur = "#a4a7ad"
    pale = "#eceae6"
    a.ell(-24, -12, 20, 12, shade(fur, 0.12))
    a.ell(0, -52, 44, 50, fur)
    a.ell(8, -46, 26, 34, pale, collide=False, stroke=False)
    a.ell(30, -12, 22, 12, fur)
    a.poly([(18, -86), (40, -80), (46, -40), (30, -36)], shade(fur, 0.06), r=11)
    a.circ(-32, -136, 22, fur)
    a.circ(-32, -136, 13, pale, collide=False, stroke=False)
    a.circ(40, -136, 22, fur)
    a.circ(40, -136, 13, pale, collide=False, stroke=False)
    a.ell(4, -114, 40, 34, fur)
    a.ell(8, -108, 12, 15, "#3a3638", collide=False)
    a.eye(-14, -116, 5)
    a.eye(28, -116, 5)
    a.blush(-20, -102, 6, 4)
    a.blush(36, -102, 6, 4)


# -- apes and small ones ---------------------------------------------------------------------------

@animal(41, "Gorilla")
def gorilla(a):
    fur = "#3f3b40"
    skin = "#5e5552"
    silver = "#a9a6ab"
    a.poly([(-60, -66), (-36, -66), (-30, 0), (-62, 0)], shade(fur, 0.25), r=10)
    a.poly([(40, -110), (70, -100), (66, 0), (40, 0)], shade(fur, 0.25), r=10)
    a.poly([(-70, -70), (-44, -70), (-38, 0), (-70, 0)], fur, r=10)
    body = a.ell(-6, -88, 64, 44, fur, rot=-12)
    a.clip([body])
    a.path("M-66,-110 C-40,-140 0,-140 20,-124 C0,-116 -40,-110 -66,-96 Z", silver, stroke=False)
    a.end()
    a.poly([(26, -118), (56, -112), (56, 0), (24, 0)], fur, r=12)
    a.ell(40, -4, 18, 6, skin, collide=False)
    head = a.poly([(40, -156), (72, -160), (90, -128), (84, -104), (46, -104), (36, -128)], fur, r=12)
    a.clip([head])
    a.ell(74, -120, 18, 14, skin, stroke=False, collide=False)
    a.end()
    a.line("M62,-138 q10,-4 20,0", "#1f1c20", sw=4)
    dot(a, 84, -120, 2.5, "#1f1c20")
    a.eye(72, -132, 4.5)


@animal(34, "Gibbon")
def gibbon(a):
    fur = "#c9a474"
    face = "#3a2e2a"
    ring = "#f6ecdc"
    # long arms reaching down to the ground on both sides
    a.poly([(-36, -112), (-20, -104), (-44, 0), (-60, 0)], shade(fur), r=7)
    a.ell(-10, -30, 20, 14, fur)
    body = a.ell(0, -74, 32, 44, fur)
    a.ell(14, -14, 22, 14, fur)
    a.poly([(22, -106), (36, -110), (60, 0), (44, 0)], fur, r=7)
    a.ell(-52, -4, 12, 5, face, collide=False)
    a.ell(52, -4, 12, 5, face, collide=False)
    a.circ(2, -132, 30, ring)
    a.ell(4, -130, 20, 22, face, collide=False, stroke=False)
    a.ell(6, -120, 12, 9, "#5b4a42", collide=False, stroke=False)
    a.eye(-4, -136, 4.5)
    a.eye(14, -136, 4.5)
    a.line("M2,-116 q5,4 10,0", ring, sw=2.5)
    del body


@animal(30, "Hedgehog")
def hedgehog(a):
    spines = "#7a5a44"
    face = "#f0dcc0"
    pts = []
    for k in range(15):
        t = math.pi * (1.0 + k / 14)
        r = 49 if k % 2 == 0 else 41
        pts.append((-6 + r * 1.15 * math.cos(t), -12 + r * math.sin(t)))
    d = "M" + " L".join("%.1f,%.1f" % p for p in pts) + " Z"
    a.ell(-20, -6, 10, 6, face)
    a.ell(22, -6, 10, 6, face)
    a.path(d, spines)
    a.part([(-6 + 45 * 1.15 * math.cos(math.pi * (1 + k / 6)), -12 + 45 * math.sin(math.pi * (1 + k / 6))) for k in range(7)])
    a.ell(30, -24, 30, 20, face)
    a.ell(-4, -14, 40, 12, face, collide=False, stroke=False)
    dot(a, 58, -26, 5, NOSE)
    a.eye(40, -32, 4.5)
    a.blush(44, -18, 5, 3.5)
