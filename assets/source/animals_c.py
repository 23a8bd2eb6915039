"""Birds and sea animals."""

import math

from artkit import dot, light, mix, outline_of, shade
from registry import animal


def bird_leg(a, x, top, w, colour, toe=14):
    a.leg(x, top, w, colour, r=w * 0.45)
    a.poly([(x - toe * 0.6, -5), (x + toe, -6), (x + toe, 0), (x - toe * 0.6, 0)], colour, r=3)


@animal(14, "Chick")
def chick(a):
    yellow = "#ffd84d"
    orange = "#f59a2c"
    a.poly([(-16, -10), (-4, -10), (-4, 0), (-20, 0)], orange, r=3)
    a.poly([(8, -10), (20, -10), (24, 0), (8, 0)], orange, r=3)
    a.ell(0, -32, 30, 26, yellow)
    a.circ(10, -64, 20, yellow)
    a.path("M4,-84 C0,-94 8,-96 10,-86 C12,-96 20,-92 14,-82 Z", yellow)
    a.ell(-8, -32, 16, 10, shade(yellow, 0.08), rot=-15, collide=False)
    a.poly([(26, -70), (40, -64), (26, -58)], orange, r=3)
    a.eye(18, -68, 4.5)
    a.blush(20, -56, 5, 3.5)


@animal(27, "Penguin")
def penguin(a):
    black = "#2f3440"
    white = "#f8f7f3"
    orange = "#f5a23a"
    a.poly([(-18, -8), (2, -8), (4, 0), (-22, 0)], orange, r=4)
    a.poly([(6, -8), (26, -8), (30, 0), (6, 0)], orange, r=4)
    body = a.ell(0, -52, 34, 46, black)
    a.clip([body])
    a.ell(10, -44, 24, 40, white, stroke=False, collide=False)
    a.end()
    a.ell(-20, -54, 9, 26, shade(black, 0.3), rot=12, collide=False)
    head = a.circ(4, -102, 26, black)
    a.clip([head])
    a.ell(14, -96, 14, 12, white, stroke=False, collide=False)
    a.end()
    a.poly([(26, -104), (44, -98), (26, -92)], orange, r=3)
    a.eye(16, -104, 4.5)
    a.blush(20, -90, 5, 3)


@animal(39, "Ostrich")
def ostrich(a):
    plume = "#3a3538"
    white = "#faf7f0"
    skin = "#f2b8a6"
    bird_leg(a, -12, -96, 13, shade(skin, 0.12), toe=16)
    bird_leg(a, 8, -96, 14, skin, toe=18)
    a.ell(-52, -122, 16, 14, white)
    a.ell(-6, -118, 48, 32, plume)
    a.ell(-22, -114, 24, 18, shade(plume, 0.2), collide=False, stroke=False)
    a.path("M-30,-104 C-20,-96 -8,-96 6,-100", white, stroke=False)
    a.poly([(24, -140), (38, -140), (48, -200), (38, -202)], skin, r=6)
    a.ell(44, -208, 14, 11, skin)
    a.poly([(52, -212), (68, -206), (54, -202)], "#e0a08c", r=3)
    a.eye(46, -212, 4)


@animal(54, "Red-crowned crane")
def crane(a):
    white = "#fbfbf7"
    black = "#2f2f35"
    leg = "#4a4a50"
    bird_leg(a, -8, -90, 9, shade(leg, 0.1), toe=12)
    bird_leg(a, 8, -90, 9, leg, toe=12)
    a.path("M-44,-110 C-60,-100 -66,-84 -60,-72 C-50,-80 -40,-88 -30,-96 Z", black)
    a.part([(-44, -112), (-62, -96), (-60, -72), (-30, -96)])
    a.ell(-2, -110, 44, 26, white)
    a.poly([(22, -130), (34, -128), (40, -196), (30, -198)], black, r=5)
    a.circ(36, -200, 12, black)
    a.ell(34, -210, 6, 3.5, "#e04040", collide=False, stroke=False)
    a.poly([(44, -204), (70, -198), (44, -194)], "#8a8a7a", r=2)
    a.eye(38, -202, 3.5)


@animal(78, "Shoebill")
def shoebill(a):
    grey = "#9aa5ad"
    bill = "#d2c49a"
    leg = "#5a5e62"
    bird_leg(a, -8, -70, 10, shade(leg, 0.1), toe=14)
    bird_leg(a, 10, -70, 10, leg, toe=14)
    a.ell(-4, -100, 38, 40, grey)
    a.ell(-12, -100, 26, 30, shade(grey, 0.1), collide=False, stroke=False)
    a.poly([(10, -130), (30, -130), (32, -150), (10, -150)], grey, r=6)
    a.circ(20, -160, 22, grey)
    a.path("M10,-170 C6,-178 10,-186 16,-182 C14,-176 14,-172 16,-168 Z", grey)
    a.poly([(32, -172), (76, -158), (74, -140), (34, -144)], bill, r=8)
    a.line("M40,-156 C54,-154 66,-150 74,-144", shade(bill, 0.3), sw=2.5)
    a.eye(24, -166, 4.5)


@animal(77, "Peacock")
def peacock(a):
    blue = "#2f6fb8"
    green = "#2f9c74"
    gold = "#e3b24a"
    # fanned tail behind the bird
    fan = []
    for k in range(9):
        t = math.radians(180 + 22.5 * k)
        fan.append((-24 + 78 * math.cos(t), -58 + 84 * math.sin(t)))
    d = "M-24,-40 " + " ".join("L%.1f,%.1f" % p for p in fan) + " Z"
    # the lower train rests on the ground and gives the bird a broad base
    train = [(-102, -58), (54, -58), (34, 0), (-82, 0)]
    a.poly(train, mix(green, "#1e1410", 0.12), r=6)
    for x, y in ((-80, -14), (-56, -30), (-40, -10), (10, -12), (26, -30), (-8, -36)):
        a.raw('<ellipse cx="%d" cy="%d" rx="6" ry="8" fill="%s"/>' % (x, y, gold))
        dot(a, x, y, 3.5, "#1d3f7a")
    a.path(d, green)
    a.part([(-24, -40)] + fan[:5])
    a.part([(-24, -40)] + fan[4:])
    for k in range(8):
        t = math.radians(191 + 22.5 * k)
        for rr in (62, 38):
            x, y = -24 + rr * math.cos(t), -58 + rr * 1.05 * math.sin(t)
            a.raw('<ellipse cx="%.1f" cy="%.1f" rx="7" ry="9" fill="%s"/>' % (x, y, gold))
            dot(a, "%.1f" % x, "%.1f" % y, 4, "#1d3f7a")
    a.leg(-20, -40, 8, "#8a7a6a", r=3)
    a.leg(-6, -40, 8, "#8a7a6a", r=3)
    a.ell(-12, -62, 26, 26, blue)
    a.poly([(0, -80), (14, -84), (24, -130), (12, -134)], blue, r=6)
    a.circ(20, -138, 12, blue)
    a.line("M18,-150 l-4,-14 M22,-150 l0,-15 M26,-150 l4,-13", blue, sw=2.5)
    for x, y in ((14, -165), (22, -166), (30, -164)):
        dot(a, x, y, 3, blue)
    a.poly([(30, -142), (42, -137), (30, -132)], "#c9b48a", r=2)
    a.line("M18,-142 l10,2", "#ffffff", sw=3)
    a.eye(22, -140, 3.5)


@animal(9, "Sea turtle")
def sea_turtle(a):
    shell = "#6f8f4e"
    scute = "#8fae62"
    skin = "#a7c49a"
    a.poly([(-62, -20), (-40, -20), (-80, -2), (-92, -6)], shade(skin, 0.1), r=6)
    a.poly([(28, -22), (60, -26), (86, -2), (40, -2)], shade(skin, 0.1), r=8)
    a.poly([(-70, -18), (70, -18), (64, -2), (-64, -2)], "#e7d9a8", r=6)
    dome = a.path("M-74,-18 C-70,-62 -30,-74 0,-74 C34,-74 70,-60 74,-18 Z", shell)
    del dome
    a.part([(-74, -18), (-64, -46), (-34, -68), (0, -74), (34, -70), (64, -48), (74, -18)])
    for x in (-40, 0, 40):
        a.raw('<path d="M%d,-62 l18,8 l0,20 l-18,8 l-18,-8 l0,-20 Z" fill="%s" stroke="%s" stroke-width="2.5"/>' % (
            x, scute, shade(shell, 0.3)))
    a.poly([(-8, -16), (24, -18), (58, 0), (8, 0)], skin, r=8)
    a.poly([(66, -40), (96, -46), (110, -28), (96, -16), (70, -20)], skin, r=10)
    a.eye(96, -34, 4.5)
    a.blush(100, -24, 5, 3)


@animal(43, "Dolphin")
def dolphin(a):
    grey = "#7fa6c6"
    belly = "#e8f0f4"
    a.path("M-70,-46 C-84,-58 -100,-60 -106,-56 C-96,-48 -92,-40 -94,-30 C-86,-36 -78,-40 -70,-40 Z", grey)
    a.part([(-70, -48), (-104, -58), (-94, -30), (-70, -38)])
    a.poly([(-10, -60), (-30, -92), (12, -64)], grey, r=5)
    body = a.path("M-74,-44 C-60,-66 -20,-70 20,-64 C50,-60 76,-50 96,-30 C84,-16 40,-10 0,-12 C-40,-14 -66,-24 -74,-44 Z",
                  grey)
    del body
    a.part([(-74, -44), (-56, -62), (-20, -69), (20, -64), (60, -56), (96, -30), (40, -11), (-40, -14)])
    a.path("M-50,-26 C-20,-18 30,-14 90,-28 C80,-16 40,-10 0,-12 C-30,-14 -50,-20 -50,-26 Z", belly, stroke=False)
    a.poly([(84, -36), (118, -30), (116, -22), (86, -22)], grey, r=6)
    a.poly([(10, -18), (34, -16), (26, -4), (12, -6)], mix(grey, "#1e2a34", 0.15), r=4, collide=False)
    a.line("M84,-28 q10,2 30,-2", outline_of(grey), sw=2)
    a.eye(72, -44, 4.5)
    a.blush(78, -34, 5, 3)
