"""Hoofed animals, elephants and other big grazers."""

from artkit import dot, light, mix, outline_of, shade
from registry import animal

HOOF = "#4b3b33"


# -- horses -------------------------------------------------------------------------------------

def horse(a, coat, mane, far=None, head_down=False, socks=None):
    far = far or shade(coat)
    a.path("M-60,-112 C-88,-106 -92,-66 -84,-34 C-74,-48 -72,-80 -58,-94 Z", mane)  # tail
    a.leg(-38, -96, 17, far, hoof=HOOF)
    a.leg(46, -96, 17, far, hoof=HOOF)
    a.leg(-54, -96, 18, coat, hoof=HOOF)
    a.leg(30, -96, 18, coat, hoof=HOOF)
    if socks:
        for x in (-54, 30):
            a.rect(x - 9, -30, 18, 21, socks, r=4, collide=False, stroke=False)
    if head_down:
        neck = a.poly([(28, -130), (62, -132), (100, -62), (78, -50)], coat, r=12)
    else:
        neck = a.poly([(24, -126), (62, -176), (88, -154), (62, -86)], coat, r=12)
    body = a.ell(0, -102, 66, 32, coat)
    a.clip([neck, body])
    if head_down:
        a.path("M40,-138 C56,-136 76,-108 100,-64 L88,-58 C72,-90 56,-116 34,-122 Z", mane, stroke=False)
    else:
        a.path("M66,-180 C50,-162 36,-142 20,-124 L32,-114 C46,-132 60,-150 74,-168 Z", mane, stroke=False)
    a.end()
    if head_down:
        a.ell(96, -48, 30, 15, coat, rot=70)
        a.ell(101, -28, 12, 10, shade(coat, 0.1), rot=70, collide=False)
        a.poly([(82, -66), (70, -84), (92, -74)], coat, r=3, collide=False)
        a.eye(99, -54, 5)
    else:
        a.ell(90, -152, 31, 15, coat, rot=36)
        a.ell(108, -137, 13, 11, shade(coat, 0.1), rot=36, collide=False)
        a.poly([(62, -172), (64, -196), (76, -172)], coat, r=3, collide=False)
        a.eye(86, -160, 5)


@animal(35, "Horse (bay)")
def horse_bay(a):
    horse(a, "#b8743d", "#4f2e1d", socks="#f4ead8")
    a.line("M85,-166 l7,9", "#f4ead8", sw=5)


@animal(56, "Horse (dapple grey, grazing)")
def horse_grey(a):
    coat = "#dcdce2"
    horse(a, coat, "#7d818c", far="#b8bac3", head_down=True)
    for x, y in ((-30, -110), (-8, -96), (12, -114), (-44, -94), (24, -100), (-20, -124), (2, -124)):
        dot(a, x, y, 6, "#b3b6c1", 0.75)


@animal(3, "Zebra")
def zebra(a):
    white = "#f6f4ef"
    stripe = "#2d2a2e"
    a.path("M-60,-112 C-78,-100 -80,-74 -76,-52 L-66,-52 C-66,-76 -62,-94 -54,-100 Z", stripe)
    a.leg(-36, -94, 16, "#dcd9d2", hoof=HOOF)
    a.leg(44, -94, 16, "#dcd9d2", hoof=HOOF)
    legs = [a.rect(-52 - 8.5, -94, 17, 94, white, r=6), a.rect(28 - 8.5, -94, 17, 94, white, r=6)]
    neck = a.poly([(26, -120), (60, -170), (86, -150), (58, -86)], white, r=12)
    body = a.ell(0, -100, 62, 30, white)
    a.clip([body, neck] + legs)
    for x in (-48, -32, -16, 0, 16):
        a.line("M%d,-134 C%d,-112 %d,-92 %d,-70" % (x, x + 8, x - 2, x + 6), stripe, sw=6)
    for i, y in enumerate((-100, -116, -132, -148)):
        a.line("M%d,%d l26,14" % (34 + i * 9, y), stripe, sw=6)
    for x in (-52, 28):
        for y in (-62, -46, -30):
            a.line("M%d,%d l20,-3" % (x - 10, y), stripe, sw=4.5)
    a.path("M62,-176 C46,-158 34,-140 22,-122 L30,-116 C44,-134 58,-150 70,-166 Z", stripe, stroke=False)
    a.end()
    for x in (-52, 28):
        a.rect(x - 8.5, -9, 17, 9, HOOF, r=4, collide=False)
    head = a.ell(88, -148, 30, 14, white, rot=36)
    a.clip([head])
    a.line("M72,-166 l-4,12 M82,-160 l-4,12", stripe, sw=4)
    a.end()
    a.ell(106, -133, 12, 10, "#3b3437", rot=36, collide=False)
    a.poly([(58, -168), (62, -190), (72, -166)], white, r=3, collide=False)
    a.eye(84, -156, 5)


@animal(13, "Donkey")
def donkey(a):
    coat = "#9b9590"
    pale = "#ebe6df"
    a.line("M-54,-100 C-68,-92 -72,-70 -70,-52", outline_of(coat), sw=5)
    a.ell(-70, -50, 6, 10, "#4a423d", collide=False)
    a.leg(-30, -78, 18, shade(coat), hoof=HOOF)
    a.leg(40, -78, 18, shade(coat), hoof=HOOF)
    a.leg(-44, -78, 19, coat, hoof=HOOF)
    a.leg(26, -78, 19, coat, hoof=HOOF)
    a.poly([(22, -104), (52, -148), (78, -130), (54, -70)], coat, r=12)
    body = a.ell(0, -88, 58, 30, coat)
    a.clip([body])
    a.ell(0, -58, 44, 14, pale, stroke=False, collide=False)
    a.end()
    a.line("M20,-110 C34,-130 46,-146 56,-150", "#4a423d", sw=7)
    a.poly([(54, -146), (52, -186), (64, -186), (68, -146)], coat, r=6)
    a.poly([(64, -144), (74, -180), (84, -176), (76, -140)], shade(coat, 0.1), r=6)
    a.ell(82, -128, 32, 17, coat, rot=32)
    a.ell(100, -113, 15, 13, pale, rot=32, collide=False)
    dot(a, 108, -112, 2.5, "#4a423d")
    a.eye(80, -136, 5.5)
    a.blush(88, -122, 6, 4)


# -- cattle, camels and friends -------------------------------------------------------------------

@animal(48, "Cow (Holstein)")
def cow(a):
    white = "#f7f5f0"
    black = "#2e2b2c"
    a.line("M-72,-118 C-86,-100 -86,-80 -84,-62", black, sw=4)
    a.ell(-84, -58, 6, 9, black, collide=False)
    a.leg(-42, -76, 19, "#dedad3", hoof=HOOF)
    a.leg(46, -76, 19, "#dedad3", hoof=HOOF)
    legs = [a.rect(-56 - 10, -76, 20, 76, white, r=7), a.rect(32 - 10, -76, 20, 76, white, r=7)]
    body = a.poly([(-74, -136), (60, -136), (62, -64), (-74, -64)], white, r=28)
    a.ell(-30, -62, 14, 9, "#f3b5bd", collide=False)
    a.clip([body] + legs)
    a.path("M-40,-140 C-18,-134 -10,-110 -26,-96 C-42,-84 -64,-98 -60,-116 C-58,-128 -54,-140 -40,-140 Z", black,
           stroke=False)
    a.path("M12,-140 C34,-138 46,-122 38,-106 C30,-92 8,-98 4,-114 C2,-126 2,-140 12,-140 Z", black, stroke=False)
    a.path("M-80,-90 C-66,-92 -58,-78 -66,-66 L-80,-60 Z", black, stroke=False)
    a.ell(-56, -40, 12, 9, black, stroke=False, collide=False)
    a.end()
    for x in (-56, 32):
        a.rect(x - 10, -10, 20, 10, HOOF, r=4, collide=False)
    a.poly([(56, -156), (94, -156), (104, -92), (64, -92)], white, r=16)
    a.ell(52, -146, 14, 7, black, rot=-20)
    a.poly([(64, -160), (70, -174), (78, -160)], "#efe1c4", r=3, collide=False)
    a.ell(86, -94, 24, 14, "#f3b5bd")
    a.clip([a.ell(76, -138, 12, 12, black, stroke=False, collide=False)])
    a.end()
    dot(a, 80, -94, 2.5, "#a0606a")
    dot(a, 92, -94, 2.5, "#a0606a")
    a.eye(90, -128, 5.5)


@animal(6, "Camel (Bactrian)")
def camel(a):
    coat = "#c99e63"
    a.line("M-58,-124 C-70,-112 -72,-94 -70,-80", outline_of(coat), sw=5)
    a.leg(-32, -112, 16, shade(coat), hoof="#8c6a45", taper=1)
    a.leg(42, -112, 16, shade(coat), hoof="#8c6a45", taper=1)
    a.leg(-46, -112, 17, coat, hoof="#8c6a45", taper=1)
    a.leg(28, -112, 17, coat, hoof="#8c6a45", taper=1)
    a.circ(-24, -150, 24, coat)
    a.circ(22, -148, 22, coat)
    a.poly([(40, -142), (66, -112), (104, -150), (88, -170)], coat, r=12)
    a.ell(0, -122, 62, 28, coat)
    a.ell(104, -160, 25, 14, coat, rot=12)
    a.ell(122, -154, 10, 9, shade(coat, 0.08), rot=12, collide=False)
    a.poly([(88, -168), (90, -184), (98, -170)], coat, r=3, collide=False)
    a.line("M-44,-150 C-34,-176 -12,-176 -4,-152 M6,-150 C14,-172 32,-172 40,-150", shade(coat, 0.3), sw=3)
    a.eye(104, -166, 5)
    a.blush(112, -154, 6, 4)


@animal(33, "Malayan tapir")
def tapir(a):
    black = "#34313a"
    white = "#f1eee8"
    a.leg(-42, -56, 24, "#26242b", r=8)
    a.leg(44, -56, 24, "#26242b", r=8)
    legs = [a.rect(-58 - 13, -58, 26, 58, black, r=8), a.rect(28 - 13, -58, 26, 58, black, r=8)]
    body = a.ell(-4, -74, 74, 40, black)
    a.clip([body])
    a.path("M-46,-120 C-20,-124 20,-124 30,-118 C34,-92 30,-60 22,-30 L-50,-30 C-56,-60 -56,-92 -46,-120 Z", white,
           stroke=False)
    a.end()
    a.ell(-4, -74, 74, 40, "none", stroke=outline_of(black), collide=False)
    a.poly([(58, -98), (60, -120), (74, -100)], black, r=4, collide=False)
    a.line("M61,-112 l2,-5", white, sw=3)
    a.poly([(54, -104), (96, -96), (124, -70), (112, -54), (60, -46)], black, r=16)
    a.eye(86, -86, 5)
    del legs


@animal(11, "Goat")
def goat(a):
    coat = "#f3efe6"
    a.poly([(-48, -82), (-60, -100), (-42, -92)], coat, r=4, collide=False)
    a.leg(-24, -58, 13, "#dcd6ca", hoof=HOOF, hoof_h=7)
    a.leg(36, -58, 13, "#dcd6ca", hoof=HOOF, hoof_h=7)
    a.leg(-36, -58, 14, coat, hoof=HOOF, hoof_h=7)
    a.leg(24, -58, 14, coat, hoof=HOOF, hoof_h=7)
    a.poly([(18, -82), (42, -112), (62, -98), (40, -58)], coat, r=10)
    a.ell(0, -68, 48, 25, coat)
    a.path("M50,-112 C40,-132 22,-138 12,-128 C26,-128 36,-120 42,-106 Z", "#b59f80")
    a.ell(60, -102, 22, 12, coat, rot=30)
    a.ell(44, -104, 10, 4.5, coat, rot=10, collide=False)
    a.path("M64,-88 C66,-78 62,-70 58,-66 C54,-74 54,-82 56,-90 Z", "#d9d2c4")
    a.eye(62, -106, 5)
    a.blush(70, -96, 5, 3.5)


@animal(86, "Chamois")
def chamois(a):
    coat = "#7a5638"
    face = "#efe3cf"
    a.leg(-24, -62, 13, shade(coat), hoof=HOOF, hoof_h=7)
    a.leg(34, -62, 13, shade(coat), hoof=HOOF, hoof_h=7)
    a.leg(-36, -62, 14, coat, hoof=HOOF, hoof_h=7)
    a.leg(22, -62, 14, coat, hoof=HOOF, hoof_h=7)
    a.poly([(16, -86), (40, -118), (60, -104), (38, -62)], coat, r=10)
    a.ell(-2, -74, 46, 24, coat)
    a.ell(-46, -84, 7, 5, shade(coat, 0.3), collide=False)
    a.path("M50,-120 C50,-140 54,-148 64,-146 C60,-142 58,-134 58,-122 Z", "#2b2420")
    head = a.ell(60, -110, 22, 13, face, rot=28)
    a.clip([head])
    a.line("M44,-120 C56,-112 70,-100 82,-96", "#3a2c22", sw=6)
    a.end()
    a.ell(44, -114, 9, 4.5, coat, rot=-20, collide=False)
    a.eye(60, -112, 4.5)
    a.line("M-40,-56 C-20,-50 10,-50 34,-58", shade(coat, 0.35), sw=3)


@animal(17, "Oryx gazella")
def oryx(a):
    coat = "#c7b9a4"
    black = "#2f2b2b"
    white = "#f4f1ea"
    a.line("M-52,-102 C-64,-92 -66,-72 -64,-58", black, sw=5)
    a.leg(-28, -86, 14, shade(coat), hoof=HOOF, hoof_h=8)
    a.leg(40, -86, 14, shade(coat), hoof=HOOF, hoof_h=8)
    legs = [a.rect(-42 - 7.5, -86, 15, 86, white, r=5), a.rect(26 - 7.5, -86, 15, 86, white, r=5)]
    neck = a.poly([(20, -110), (50, -150), (72, -136), (50, -80)], coat, r=11)
    body = a.ell(-2, -96, 56, 28, coat)
    a.clip([body, neck] + legs)
    a.path("M-58,-92 C-30,-80 10,-80 48,-100 L52,-88 C14,-68 -30,-68 -58,-80 Z", black, stroke=False)
    a.ell(0, -66, 44, 10, white, stroke=False, collide=False)
    a.rect(-52, -46, 24, 7, black, r=3, stroke=False, collide=False)
    a.rect(16, -46, 24, 7, black, r=3, stroke=False, collide=False)
    a.line("M46,-142 C42,-118 44,-96 52,-82", black, sw=6)
    a.end()
    a.poly([(48, -150), (6, -208), (12, -212), (58, -156)], "#3a3330", r=3)
    head = a.ell(68, -136, 24, 13, white, rot=40)
    a.clip([head])
    a.line("M50,-150 C60,-140 70,-126 78,-110", black, sw=7)
    a.line("M66,-150 C78,-142 86,-130 90,-118", black, sw=5)
    a.end()
    a.ell(52, -150, 10, 4.5, coat, rot=-10, collide=False)
    a.eye(66, -140, 4.5)


@animal(53, "Deer (sika)")
def deer(a):
    coat = "#b8794a"
    white = "#f6efe2"
    a.ell(-48, -104, 8, 7, white, collide=False)
    a.leg(-26, -86, 12, shade(coat), hoof=HOOF, hoof_h=7)
    a.leg(36, -86, 12, shade(coat), hoof=HOOF, hoof_h=7)
    a.leg(-38, -86, 13, coat, hoof=HOOF, hoof_h=7)
    a.leg(24, -86, 13, coat, hoof=HOOF, hoof_h=7)
    a.poly([(20, -110), (48, -148), (68, -134), (44, -82)], coat, r=10)
    body = a.ell(-2, -96, 50, 25, coat)
    a.clip([body])
    for x, y in ((-30, -106), (-14, -110), (2, -110), (18, -106), (-22, -94), (-6, -96), (10, -94), (-36, -96)):
        dot(a, x, y, 4, white)
    a.end()
    a.line("M54,-148 L50,-178 M51,-170 L40,-182 M52,-160 L62,-176", "#7a5a3d", sw=5)
    a.ell(66, -138, 22, 12, coat, rot=28)
    a.ell(82, -128, 7, 6, "#3b2b22", collide=False)
    a.ell(48, -146, 11, 5, coat, rot=-25, collide=False)
    a.eye(66, -142, 5)
    a.blush(72, -130, 5, 3.5)


@animal(12, "Reindeer")
def reindeer(a):
    coat = "#8a6a4f"
    pale = "#ece3d3"
    antler = "#d8c3a0"
    a.leg(-30, -76, 15, shade(coat), hoof=HOOF, hoof_h=8)
    a.leg(38, -76, 15, shade(coat), hoof=HOOF, hoof_h=8)
    a.leg(-44, -76, 16, coat, hoof=HOOF, hoof_h=8)
    a.leg(24, -76, 16, coat, hoof=HOOF, hoof_h=8)
    a.poly([(18, -100), (52, -140), (74, -126), (50, -70)], pale, r=12)
    a.ell(-2, -86, 56, 28, coat)
    a.ell(-52, -98, 9, 6, pale, collide=False)
    # antlers: the thick main beams collide, the tines are decoration
    a.line("M62,-150 C58,-168 46,-176 42,-192 M50,-176 C40,-176 30,-182 26,-190 M44,-188 L36,-206 "
           "M66,-150 C74,-166 86,-174 86,-196 M82,-178 L96,-188 M86,-192 L80,-208", antler, sw=6)
    a.poly([(58, -148), (66, -150), (50, -190), (40, -188)], antler, r=4)
    a.poly([(64, -148), (72, -146), (90, -190), (80, -194)], antler, r=4)
    a.ell(72, -130, 25, 14, coat, rot=28)
    a.ell(92, -118, 8, 7, "#5b3a2e", collide=False)
    a.ell(54, -138, 11, 5, coat, rot=-25, collide=False)
    a.eye(72, -134, 5)


@animal(85, "Giraffe")
def giraffe(a):
    coat = "#f1c56a"
    patch = "#b86a34"
    a.line("M-52,-158 C-62,-144 -64,-124 -62,-108", outline_of(coat), sw=4)
    a.ell(-62, -104, 5, 8, "#5a3a22", collide=False)
    a.leg(-26, -136, 15, shade(coat), hoof=HOOF, hoof_h=8, taper=1)
    a.leg(36, -136, 15, shade(coat), hoof=HOOF, hoof_h=8, taper=1)
    legs = [a.rect(-40 - 8, -136, 16, 136, coat, r=6), a.rect(22 - 8, -136, 16, 136, coat, r=6)]
    neck = a.poly([(14, -160), (58, -244), (80, -236), (52, -132)], coat, r=12)
    body = a.ell(0, -150, 56, 30, coat, rot=-8)
    a.clip([body, neck] + legs)
    for x, y, r in ((-34, -160, 11), (-10, -166, 12), (16, -160, 10), (-22, -138, 10), (2, -140, 11),
                    (26, -140, 9), (-46, -140, 8), (42, -150, 9), (44, -178, 8), (52, -200, 7), (60, -222, 6),
                    (34, -160, 7), (-40, -116, 6), (-40, -96, 6), (-40, -76, 6), (22, -116, 6), (22, -96, 6),
                    (22, -76, 6)):
        a.raw('<rect x="%d" y="%d" width="%d" height="%d" rx="4" fill="%s"/>' % (x - r, y - r * 0.8, 2 * r,
                                                                                 1.6 * r, patch))
    a.line("M56,-246 C44,-220 30,-190 16,-160", "#9a5a2c", sw=5)
    a.end()
    for x in (-40, 22):
        a.rect(x - 8, -9, 16, 9, HOOF, r=4, collide=False)
    a.line("M66,-252 L62,-266 M76,-252 L76,-266", "#9a5a2c", sw=4)
    dot(a, 62, -267, 4, "#9a5a2c")
    dot(a, 76, -267, 4, "#9a5a2c")
    a.ell(80, -242, 25, 13, coat, rot=26)
    a.ell(60, -248, 10, 4.5, coat, rot=-20, collide=False)
    dot(a, 98, -234, 2.5, "#7a4a2a")
    a.eye(80, -248, 5)
    a.blush(86, -236, 5, 3.5)


def alpaca_wool(a, cx, cy, rx, ry, colour):
    """A fluffy edge: small scallops around an ellipse."""
    import math
    bumps = []
    for k in range(14):
        t = 2 * math.pi * k / 14
        bumps.append(a.circ(cx + rx * math.cos(t) * 0.92, cy + ry * math.sin(t) * 0.92, 9, colour,
                            collide=False))
    return bumps


@animal(24, "Alpaca (white, standing)")
def alpaca_white(a):
    wool = "#fbf6ea"
    face = "#f3e6cf"
    a.leg(-24, -60, 15, "#e4dac8", hoof="#6b5a4c", hoof_h=7)
    a.leg(34, -60, 15, "#e4dac8", hoof="#6b5a4c", hoof_h=7)
    a.leg(-36, -60, 16, wool, hoof="#6b5a4c", hoof_h=7)
    a.leg(22, -60, 16, wool, hoof="#6b5a4c", hoof_h=7)
    alpaca_wool(a, 0, -80, 44, 28, wool)
    a.ell(0, -80, 48, 30, wool)
    a.poly([(18, -98), (26, -178), (56, -178), (52, -92)], wool, r=14)
    a.poly([(30, -208), (28, -228), (38, -212)], face, r=3, collide=False)
    a.poly([(48, -208), (50, -228), (58, -210)], face, r=3, collide=False)
    a.circ(42, -200, 16, wool)
    a.ell(52, -184, 20, 15, face)
    a.ell(66, -178, 7, 6, "#e0c9a8", collide=False)
    a.line("M66,-172 q-3,3 -6,0", "#6b5a4c", sw=2)
    a.eye(52, -190, 5)
    a.blush(58, -178, 5, 3.5)


@animal(84, "Alpaca (brown, resting)")
def alpaca_brown(a):
    wool = "#b98551"
    face = "#e9d2b0"
    alpaca_wool(a, 0, -40, 54, 30, wool)
    a.ell(0, -40, 58, 34, wool)
    a.ell(-40, -8, 20, 8, shade(wool))
    a.ell(30, -8, 22, 8, shade(wool))
    a.poly([(22, -58), (30, -138), (60, -138), (58, -50)], wool, r=14)
    a.poly([(34, -168), (32, -188), (42, -172)], wool, r=3, collide=False)
    a.poly([(52, -168), (54, -188), (62, -170)], wool, r=3, collide=False)
    a.circ(46, -160, 16, light(wool, 0.1))
    a.ell(56, -144, 20, 15, face)
    a.ell(70, -138, 7, 6, "#d4b48c", collide=False)
    a.line("M70,-132 q-3,3 -6,0", "#6b5a4c", sw=2)
    a.line("M44,-150 q5,4 10,0", "#2a211c", sw=3)
    a.blush(62, -138, 5, 3.5)


# -- elephants and other heavy animals --------------------------------------------------------------

@animal(0, "Asian elephant")
def elephant_asian(a):
    skin = "#9aa3ad"
    a.line("M-80,-98 C-94,-86 -94,-66 -90,-52", "#5b626b", sw=5)
    a.leg(-48, -74, 30, shade(skin), r=9)
    a.leg(44, -74, 30, shade(skin), r=9)
    a.leg(-66, -76, 32, skin, r=9)
    a.leg(26, -76, 32, skin, r=9)
    a.ell(-4, -90, 80, 52, skin)
    for x in (-66, 26):
        for dx in (-8, 0, 8):
            a.raw('<ellipse cx="%d" cy="-5" rx="4" ry="3" fill="#e8e4dc"/>' % (x + dx))
    a.poly([(86, -124), (110, -110), (118, -34), (100, -34)], skin, r=9)
    a.circ(72, -112, 40, skin)
    a.circ(60, -146, 14, skin, collide=False, stroke=False)
    a.circ(84, -148, 13, skin, collide=False, stroke=False)
    a.ell(50, -104, 20, 28, shade(skin, 0.1), rot=-8, collide=False)
    a.line("M104,-80 l9,1 M105,-64 l10,1 M106,-48 l10,1", mix(skin, "#000000", 0.3), sw=2.5)
    a.eye(86, -118, 5.5)
    a.blush(92, -100)


@animal(10, "Hippopotamus")
def hippo(a):
    skin = "#a98ba6"
    a.leg(-44, -50, 30, shade(skin), r=10)
    a.leg(40, -50, 30, shade(skin), r=10)
    a.leg(-62, -52, 32, skin, r=10)
    a.leg(22, -52, 32, skin, r=10)
    a.line("M-90,-74 l-9,7", "#5a4458", sw=5)
    a.ell(-6, -66, 86, 50, skin)
    a.poly([(54, -112), (118, -96), (124, -50), (64, -40)], skin, r=22)
    a.ell(112, -74, 22, 24, light(skin, 0.15), collide=False)
    a.circ(62, -112, 8, skin, collide=False)
    a.circ(76, -112, 7, skin, collide=False)
    dot(a, 112, -86, 3, "#5a4458")
    dot(a, 120, -82, 3, "#5a4458")
    a.eye(82, -96, 5.5)
    a.blush(96, -70)


@animal(76, "Indian rhino")
def rhino_indian(a):
    skin = "#8e9a92"
    a.leg(-52, -62, 30, shade(skin), r=9)
    a.leg(46, -62, 30, shade(skin), r=9)
    a.leg(-70, -64, 32, skin, r=9)
    a.leg(28, -64, 32, skin, r=9)
    a.line("M-84,-92 l-8,10", shade(skin, 0.5), sw=4)
    body = a.ell(-4, -82, 84, 48, skin)
    a.clip([body])
    a.line("M-40,-132 C-50,-100 -50,-70 -38,-30", shade(skin, 0.35), sw=3.5)
    a.line("M38,-130 C28,-98 28,-70 40,-34", shade(skin, 0.35), sw=3.5)
    for x, y in ((-60, -98), (-50, -80), (-64, -70), (10, -104), (0, -84), (18, -76), (54, -92), (-20, -112)):
        dot(a, x, y, 3, shade(skin, 0.25))
    a.end()
    a.poly([(60, -118), (96, -110), (138, -64), (126, -48), (70, -60)], skin, r=14)
    a.poly([(118, -72), (130, -110), (140, -66)], "#d9cfbd", r=4)
    a.poly([(72, -120), (76, -140), (88, -118)], skin, r=3, collide=False)
    a.eye(96, -92, 5)
    a.blush(106, -74)
