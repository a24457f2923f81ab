#!/usr/bin/env python3
"""Writes the stand-in models of the demo install's object banks: for each bank a glTF 2.0 file
(<NAME>.gltf, buffers embedded) and its side file (<NAME>.bank.json) with what glTF lacks.
Run it again after changing a model: python3 assets/banks/gen_banks.py"""
import base64, json, math, os, struct, sys

HERE = os.path.dirname(os.path.abspath(__file__))
FPS = 30.0  # glTF key times are frame / 30 seconds

# Node draw flags.
SMOOTH, TRANSPARENT, KEYFF, UNLIT, RIPPLES = 0x1, 0x2, 0x4, 0x8, 0x20

# ---- shapes: (positions, normals, uvs, colours, indices), every corner its own vertex ----

def _quad(p, n, uv, out, col):
    base = len(out[0])
    for i in range(4):
        out[0].append(p[i]); out[1].append(n); out[2].append(uv[i]); out[3].append(col)
    out[4] += [base, base + 1, base + 2, base, base + 2, base + 3]

def _tri(p, out, col):
    a, b, c = p
    e1 = [b[i] - a[i] for i in range(3)]; e2 = [c[i] - a[i] for i in range(3)]
    n = [e1[1]*e2[2]-e1[2]*e2[1], e1[2]*e2[0]-e1[0]*e2[2], e1[0]*e2[1]-e1[1]*e2[0]]
    l = math.sqrt(sum(x*x for x in n)) or 1.0
    n = [x / l for x in n]
    base = len(out[0])
    for i, q in enumerate(p):
        out[0].append(q); out[1].append(n); out[2].append([(0, 0), (1, 0), (0.5, 1)][i]); out[3].append(col)
    out[4] += [base, base + 1, base + 2]

def box(w, h, d, col, shade=True):
    x, y, z = w / 2, h / 2, d / 2
    out = [[], [], [], [], []]
    uv = [(0, 1), (1, 1), (1, 0), (0, 0)]
    faces = [
        ([(-x, -y, z), (x, -y, z), (x, y, z), (-x, y, z)], (0, 0, 1)),
        ([(x, -y, -z), (-x, -y, -z), (-x, y, -z), (x, y, -z)], (0, 0, -1)),
        ([(x, -y, z), (x, -y, -z), (x, y, -z), (x, y, z)], (1, 0, 0)),
        ([(-x, -y, -z), (-x, -y, z), (-x, y, z), (-x, y, -z)], (-1, 0, 0)),
        ([(-x, y, z), (x, y, z), (x, y, -z), (-x, y, -z)], (0, 1, 0)),
        ([(-x, -y, -z), (x, -y, -z), (x, -y, z), (-x, -y, z)], (0, -1, 0)),
    ]
    for i, (p, n) in enumerate(faces):
        k = 1.0 - 0.08 * i if shade else 1.0  # faces a little apart in tone
        _quad(p, n, uv, out, [c * k for c in col])
    return out

def wedge(w, h, d, col):
    x, z = w / 2, d / 2
    out = [[], [], [], [], []]
    a, b, c, e = (-x, 0, z), (x, 0, z), (x, 0, -z), (-x, 0, -z)
    f, g = (x, h, -z), (-x, h, -z)
    for t in [(a, b, f), (a, f, g), (b, c, f), (e, a, g), (c, e, g), (c, g, f), (a, e, c), (a, c, b)]:
        _tri(t, out, col)
    return out

def sphere(r, col, seg=8, rings=6):
    out = [[], [], [], [], []]
    def pt(i, j):
        th, ph = 2 * math.pi * i / seg, math.pi * j / rings
        n = (math.sin(ph) * math.cos(th), math.cos(ph), math.sin(ph) * math.sin(th))
        return [r * v for v in n], n
    for j in range(rings):
        for i in range(seg):
            ps = [pt(i, j), pt(i + 1, j), pt(i + 1, j + 1), pt(i, j + 1)]
            tone = 0.75 + 0.25 * math.cos(math.pi * j / rings)
            base = len(out[0])
            for k, (p, n) in enumerate(ps):
                out[0].append(p); out[1].append(n)
                out[2].append(((i + (k in (1, 2))) / seg, (j + (k >= 2)) / rings)); out[3].append([c * tone for c in col])
            if j > 0: out[4] += [base, base + 2, base + 1]
            if j < rings - 1: out[4] += [base, base + 3, base + 2]
    return out

def cylinder(r, h, col, seg=8):
    out = [[], [], [], [], []]
    for i in range(seg):
        a0, a1 = 2 * math.pi * i / seg, 2 * math.pi * (i + 1) / seg
        c0, s0, c1, s1 = math.cos(a0), math.sin(a0), math.cos(a1), math.sin(a1)
        p = [(r * c0, 0, r * s0), (r * c1, 0, r * s1), (r * c1, h, r * s1), (r * c0, h, r * s0)]
        _quad(p, (math.cos((a0 + a1) / 2), 0, math.sin((a0 + a1) / 2)), [(0, 1), (1, 1), (1, 0), (0, 0)], out,
              [c * (0.8 + 0.2 * c0) for c in col])
        _tri([(0, h, 0), (r * c0, h, r * s0), (r * c1, h, r * s1)], out, col)
        _tri([(0, 0, 0), (r * c1, 0, r * s1), (r * c0, 0, r * s0)], out, [c * 0.6 for c in col])
    return out

def annulus(inner, outer, col, seg=12):
    """A flat ring in the x-z plane, its top and its underside."""
    out = [[], [], [], [], []]
    for i in range(seg):
        a0, a1 = 2 * math.pi * i / seg, 2 * math.pi * (i + 1) / seg
        p0, p1 = (inner * math.cos(a0), 0, inner * math.sin(a0)), (inner * math.cos(a1), 0, inner * math.sin(a1))
        q0, q1 = (outer * math.cos(a0), 0, outer * math.sin(a0)), (outer * math.cos(a1), 0, outer * math.sin(a1))
        _quad([q0, p0, p1, q1], (0, 1, 0), [(0, 1), (1, 1), (1, 0), (0, 0)], out, col)
        _quad([p0, q0, q1, p1], (0, -1, 0), [(0, 1), (1, 1), (1, 0), (0, 0)], out, [c * 0.6 for c in col])
    return out

def plane(w, d, colours):
    """A flat square facing +z with one colour per corner of its two triangles."""
    x, y = w / 2, d / 2
    out = [[], [], [], [], []]
    p = [(-x, -y, 0), (x, -y, 0), (x, y, 0), (-x, -y, 0), (x, y, 0), (-x, y, 0)]
    uv = [(0, 1), (1, 1), (1, 0), (0, 1), (1, 0), (0, 0)]
    for i in range(6):
        out[0].append(p[i]); out[1].append((0, 0, 1)); out[2].append(uv[i]); out[3].append(colours[i % len(colours)])
    out[4] += list(range(6))
    return out

def star(r, col, points=5):
    out = [[], [], [], [], []]
    for i in range(points * 2):
        a0, a1 = math.pi * i / points, math.pi * (i + 1) / points
        r0, r1 = (r if i % 2 == 0 else r * 0.45), (r * 0.45 if i % 2 == 0 else r)
        _tri([(0, 0, 0), (r0 * math.sin(a0), r0 * math.cos(a0), 0), (r1 * math.sin(a1), r1 * math.cos(a1), 0)], out, col)
    return out

# ---- models ----

def N(name, shape=None, t=(0, 0, 0), flags=SMOOTH, alpha=255, tex=None, kids=(), sprite=None, keys=None):
    return dict(name=name, shape=shape, t=t, flags=flags, alpha=alpha, tex=tex, kids=list(kids), sprite=sprite, keys=keys or {})

def M(file, root, anims=None):
    return dict(file=file, root=root, anims=anims)

def spin_keys(frames, turns=1.0, axis=1):
    """Rotation keys turning about one axis over frames 0..frames."""
    ks = []
    for i in range(5):
        a = math.pi * turns * i / 4
        q = [0.0, 0.0, 0.0, math.cos(a)]
        q[axis] = math.sin(a)
        ks.append((frames * i // 4, q))
    return {"rotation": ks}

def sixteen(step=10, speed=0.6667):
    return [(i * step, i * step + step - 1, speed) for i in range(16)]

def animated(frames=160):
    return spin_keys(frames - 1, 1.0)

PALETTE = [(0.85, 0.25, 0.2), (0.2, 0.6, 0.85), (0.95, 0.8, 0.2), (0.3, 0.75, 0.35), (0.7, 0.4, 0.85),
           (0.95, 0.55, 0.2), (0.5, 0.5, 0.55), (0.9, 0.9, 0.85)]

def col(i): return PALETTE[i % len(PALETTE)]

# The hand: a palm, a thumb and four fingers of two joints, curling differently in each of its
# 81 animations (ten frames each).
HAND_ANIMS = 81

# The creep (24), walk (12) and run (58) are longer and lie over the frames the hand's footsteps
# listen for (creep 15, 27, 44, 58; walk 69, 76, 77; run 85, 86, 90, 91), with room after the last
# step for the fastest speed.
HAND_GAITS = {24: (12, 63), 12: (64, 80), 58: (81, 93)}

# Every other animation the hand code listens to lies over its frames too, each with room after
# its last cue for its fastest speed: the ball rolled underfoot (0: 934-954 at up to 1.75 a tick,
# 1: 1079-1090), the exit celebration's toss (3: 1163, 1177, shrinking past 1275), the victory's
# lift and steps (16: 1285, 1289, 1293), the crawl (35: moving only from 270 to 280, a knock at
# 275), the idle fidget (26: 328), the victory's overhead lift (56: rising from 413), the
# flashing spell (59: 561), the thought bubble (48: 776) and the ledge climb (34: 825).
HAND_CUED = {0: (930, 959), 1: (1075, 1099), 3: (1160, 1279), 16: (1280, 1295), 35: (265, 284),
             26: (320, 329), 56: (410, 419), 59: (560, 569), 48: (770, 779), 34: (820, 829)}

HAND_PLACED = {**HAND_GAITS, **HAND_CUED}

def hand_range(a, placed=HAND_PLACED):
    """Animation a's frames: its placed range, else the ten at 10a, moved 1300 on (past every
    frame the hand code listens for) when a placed range covers that slot."""
    if a in placed: return placed[a]
    base = a * 10
    if any(first <= base + 9 and base <= last for first, last in placed.values()): base += 1300
    return (base, base + 9)

def from_zero(keys):
    """A track starts at frame 0: the first pose holds from there when no animation lies at 0."""
    return keys if keys[0][0] == 0 else [(0, keys[0][1])] + keys

def finger_keys(k, placed=HAND_PLACED):
    ks = []
    for a in range(HAND_ANIMS):
        first, last = hand_range(a, placed)
        bend = 0.15 + 0.5 * (((a * 7 + k * 3) % 11) / 10.0)
        for f, amt in ((first, 0.1), ((first + last + 1) // 2, bend), (last, 0.1)):
            ks.append((f, [math.sin(amt / 2), 0.0, 0.0, math.cos(amt / 2)]))
    return {"rotation": from_zero(sorted(ks))}

# How the whole hand moves in each animation: (bob height, forward lean, side rock, spin about
# its length, squash down), over the animation's ten frames. Gaits bob and rock, jumps stretch up
# and lean back, ducks and crawls crouch, the cartwheel turns a full circle, throws lean in.
PALM_MOTION = {
    0: (0.3, 0.2, 0.15, 0, 0), 1: (0.5, 0.35, 0.2, 0, 0), 2: (0.1, 0.1, 0, 0, 0.2),
    5: (0.0, -0.5, 0.3, 0, 0), 7: (0.2, 0.0, 0.3, 0, 0), 12: (0.35, 0.25, 0.2, 0, 0),
    13: (0.4, -0.3, 0, 0, 0), 14: (0.6, -0.2, 0.4, 0, 0), 16: (0.3, -0.2, 0.2, 0, 0),
    17: (0.0, 0.6, 0, 0, 0), 18: (0.1, 0.3, 0.1, 0, 0), 19: (0.8, 0.5, 0, 0, 0),
    20: (0.0, 1.2, 0, 0, 0.6), 24: (0.15, 0.1, 0.1, 0, 0), 26: (0.1, 0, 0.5, 0, 0),
    28: (0.3, -0.4, 0, 0, 0), 29: (0.5, 0, 0, 1, 0), 31: (0.2, -0.5, 0, 0, 0),
    32: (0.0, -0.6, 0, 0, 0), 33: (0.1, -0.4, 0.1, 0, 0), 34: (0.8, 0.6, 0, 0, 0),
    35: (0.05, 0.4, 0.15, 0, 0.5), 36: (0.0, 0.3, 0, 0, 0.5), 37: (0.6, -0.2, 0, 0, 0),
    38: (0.0, 1.4, 0, 0, 0.6), 40: (0.2, -1.4, 0.3, 0, 0.4), 41: (0.4, -0.8, 0.2, 0, 0),
    42: (0.08, 0.05, 0, 0, 0), 43: (0.0, 0.6, 0, 0, 0), 44: (0.9, -0.4, 0, 0, 0),
    45: (0.0, 0.3, 0, 0, 0.4), 46: (0.4, -0.6, 0, 0, 0), 47: (0.5, -0.4, 0.3, 0, 0),
    48: (0.3, -0.3, 0.2, 0, 0), 49: (0.1, -0.2, 0.3, 0, 0), 50: (0.2, 0.2, 0, 0, 0),
    51: (0.05, 0.6, 0.1, 0, 0), 52: (0.1, 0.3, 0, 0, 0), 53: (0.5, -0.5, 0, 0, 0),
    54: (0.0, 0.7, 0, 0, 0.3), 55: (0.3, 0.5, 0, 0, 0), 56: (0.5, -0.4, 0.3, 0, 0),
    57: (0.1, 0.2, 0.3, 0, 0), 58: (0.6, 0.5, 0.25, 0, 0), 59: (0.4, -0.5, 0.4, 0, 0),
    60: (0.0, 0.8, 0, 0, 0.2), 61: (0.0, -0.6, 0.3, 0, 0.3), 62: (0.0, 1.5, 0, 0, 0),
    63: (0.0, 0.9, 0, 0, 0.5), 64: (0.5, -0.3, 0.5, 0, 0), 65: (0.3, -0.2, 0.2, 0, 0),
    66: (0.8, -0.5, 0, 0.5, 0), 67: (0.2, 1.0, 0, 0, 0), 68: (0.6, -0.9, 0, 0, 0),
    70: (0.1, 0, 0.4, 0, 0), 71: (0.1, 1.1, 0.2, 0, 0), 72: (0.3, -0.8, 0.2, 0, 0),
    73: (0.35, -0.9, 0.1, 0, 0), 80: (0.0, 1.0, 0, 0, 0.7),
}

def quat_xyz(ax, az, ay):
    """A rotation of ax about x, then az about z, then ay about y, as x, y, z, w."""
    def mul(a, b):
        ax_, ay_, az_, aw = a
        bx, by, bz, bw = b
        return [aw * bx + ax_ * bw + ay_ * bz - az_ * by, aw * by - ax_ * bz + ay_ * bw + az_ * bx,
                aw * bz + ax_ * by - ay_ * bx + az_ * bw, aw * bw - ax_ * bx - ay_ * by - az_ * bz]
    qx = [math.sin(ax / 2), 0.0, 0.0, math.cos(ax / 2)]
    qz = [0.0, 0.0, math.sin(az / 2), math.cos(az / 2)]
    qy = [0.0, math.sin(ay / 2), 0.0, math.cos(ay / 2)]
    return mul(qy, mul(qz, qx))

def palm_keys(size):
    rot, pos = [], []
    for a in range(HAND_ANIMS):
        bob, lean, rock, spin, squash = PALM_MOTION.get(a, (0.05, 0.0, 0.0, 0, 0))
        first, last = hand_range(a)
        n = last - first
        for f in range(0, n + 1, 3 if spin == 0 else 1):
            ph = f / float(n)
            wave = math.sin(ph * 2 * math.pi)
            up = bob * abs(math.sin(ph * math.pi * (2 if a in (0, 1, 12, 24, 58) else 1))) - squash * math.sin(ph * math.pi)
            rot.append((first + f, quat_xyz(lean * math.sin(ph * math.pi), rock * wave, 0.0) if spin == 0 else
                        quat_xyz(0.0, spin * 2 * math.pi * ph, 0.0)))
            pos.append((first + f, (0.0, up * size, 0.0)))
        rot.append((last, quat_xyz(0.0, 0.0, 0.0) if spin else rot[-1][1]))
        pos.append((last, pos[-1][1]))
    # One key a frame at most: the last of equal frames holds.
    r = dict(rot)
    p = dict(pos)
    return {"rotation": from_zero(sorted(r.items())), "translation": from_zero(sorted(p.items()))}

def hand(file, glove, tex=None, detail=True, shine=(), placed=HAND_PLACED):
    fingers = []
    names = ["thumb", "index", "middle", "ring", "pinky"]
    for k, nm in enumerate(names):
        x = -0.9 + 0.45 * k
        tip = [N(nm + "_tip", box(0.3, 0.5, 0.3, glove), t=(0, 0.6, 0), tex=tex, keys=finger_keys(k + 5, placed))] if detail else []
        fingers.append(N(nm, box(0.34, 0.7, 0.34, glove), t=(x, 1.0 if k else 0.3, 0), tex=tex, kids=tip, keys=finger_keys(k, placed)))
    cuff = N("cuff", cylinder(0.9, 0.5, (0.95, 0.95, 0.95)), t=(0, -1.2, 0))
    # Shine patches on the back of the glove: the power-ups swap their texture.
    shines = [N(nm, box(0.7, 0.9, 0.05, (1.0, 1.0, 1.0)), t=(0.5 * (1 - 2 * (i % 2)) if len(shine) > 1 else 0, 0.1, -0.42), tex="shine.bmp")
              for i, nm in enumerate(shine)]
    root = N("palm", box(2.0, 1.8, 0.8, glove), tex=tex, kids=[cuff] + shines + fingers)
    return M(file, root, [hand_range(a, placed) + (1.3333 if a in (1, 2) else 0.6667,) for a in range(HAND_ANIMS)])

# Drawn at the hand's scale (0.05) the glove stands about as tall as its collision sphere of 13.
HAND_SIZE = 160.0

def game_hand(file, glove, tex=None, detail=True, shine=()):
    m = grown(hand(file, glove, tex, detail, shine), HAND_SIZE)
    m["root"]["keys"] = palm_keys(HAND_SIZE)
    return m

def robot():
    # The walking robot, modelled at the size its type's scale (0.5) shows: its body hangs low
    # under its origin, which stands 250 above its feet's rest, so the cockpit's eye (150 above the
    # origin) looks out over it. The feet are the level's platforms, so the foot nodes only carry
    # the spheres that place them; in its walk (animation 15) each foot lifts in turn.
    grey = (0.6, 0.62, 0.68)
    def foot_keys(x, up):
        down, lifted = (x, -480.0, 0.0), (x, -360.0, 0.0)
        frames = {0: down, 150: down, 151: down, 154: down, 155: down, 159: down}
        frames.update({f: lifted for f in up})
        return {"translation": sorted(frames.items())}
    kids = [N("bot_body", box(560, 400, 440, grey), t=(0, -150, 0)),
            N("bot_foot_R", None, t=(220, -480, 0), flags=0, keys=foot_keys(220.0, (152, 153))),
            N("bot_foot_L", None, t=(-220, -480, 0), flags=0, keys=foot_keys(-220.0, (157,))),
            N("bot_sac01", sphere(120, (0.8, 0.3, 0.2)), t=(0, -150, 250)),
            N("bot_hed_UFO", cylinder(300, 120, grey), t=(0, 110, 0), kids=[
                N("bot_eye_L", sphere(60, (0.2, 0.9, 0.3)), t=(-120, 0, 270)),
                N("bot_eye_R", sphere(60, (0.2, 0.9, 0.3)), t=(120, 0, 270)),
                N("bot_hed_light", sphere(75, (1.0, 0.9, 0.3)), t=(0, 40, -220))])]
    return M("robot.ndo", N("bot_root", None, flags=0, kids=kids),
             [(a * 10, a * 10 + 9, 0.6667) for a in range(HAND_ANIMS)])

def ball(file, c, r=1.0, tex=None, flags=SMOOTH):
    return M(file, N(file.split(".")[0], sphere(r, c), tex=tex, flags=flags))

def single(file, shape, tex=None, flags=SMOOTH, **kw):
    return M(file, N(file.split(".")[0], shape, tex=tex, flags=flags, **kw))

def bank_system():
    # The fade plane: a screen-filling square with one colour per corner, drawn see-through.
    white = [(1.0, 1.0, 1.0)] * 6
    return [M("fadeplane.ndo", N("fadeplane", plane(2.0, 2.0, white), flags=UNLIT | TRANSPARENT | SMOOTH)),
            M("fadestar.ndo", N("fadestar", star(1.0, (1.0, 0.95, 0.6)), flags=UNLIT | TRANSPARENT | SMOOTH))]

def bank_generic():
    glove = (0.97, 0.97, 0.95)
    ms = [game_hand("lopalvo.ndo", glove, "glove.bmp", shine=("GShinL", "GShinR")), game_hand("lopalvosw.ndo", glove, "glove.bmp", shine=("swGShin",)),
          game_hand("lowest.ndo", glove, "glove.bmp", detail=False, shine=("loGShin",)), robot(),
          single("hoop.ndo", cylinder(1.5, 0.2, (0.9, 0.7, 0.2), seg=12)),
          # Drawn at the hand's scale (0.05) the ball is as big as its collision sphere of 9.
          ball("gball.ndo", (0.9, 0.2, 0.2), r=180.0, tex="ballrub.bmp"),
          M("spriteball.ndo", N("spriteball", None, sprite=dict(texture="ballspr.bmp", size=[90, 86]))),
          ball("crystalball.ndo", (0.7, 0.9, 1.0), flags=SMOOTH | TRANSPARENT), ]
    bits = [("ballbit.ndo", wedge(0.4, 0.3, 0.4, (0.9, 0.2, 0.2))), ("snowbit.ndo", box(0.3, 0.3, 0.3, (0.95, 0.95, 1.0))),
            ("boulderbit.ndo", wedge(0.5, 0.4, 0.5, (0.55, 0.5, 0.45))), ("frag.ndo", wedge(0.3, 0.2, 0.3, (0.6, 0.6, 0.6))),
            ("explosion.ndo", sphere(1.5, (1.0, 0.6, 0.1))), ("nmefrog.ndo", box(1.0, 0.6, 1.2, (0.3, 0.8, 0.3))),
            ("plaster.ndo", wedge(0.6, 0.2, 0.6, (0.95, 0.9, 0.8))), ("exitpost.ndo", cylinder(0.3, 4.0, (0.9, 0.9, 0.3)))]
    ms += [single(f, s) for f, s in bits] + hub_creature()
    ms[-5]["root"]["flags"] = UNLIT | TRANSPARENT | SMOOTH  # the explosion glows
    # The power-ups spin where they stand, drawn at 0.4 (0.2 as the hand's icons): a few
    # dozen units across, each kind its own shape and colour.
    powerups = [("beach", sphere(30.0, (0.95, 0.3, 0.25))), ("bearing", sphere(28.0, (0.75, 0.75, 0.8))),
                ("blades", star(40.0, (0.6, 0.85, 0.95), points=3)), ("boomer", wedge(50.0, 12.0, 30.0, (0.95, 0.6, 0.15))),
                ("bowling", sphere(30.0, (0.15, 0.15, 0.2))), ("death", box(34.0, 34.0, 34.0, (0.45, 0.1, 0.5))),
                ("fast", wedge(30.0, 20.0, 50.0, (0.3, 0.85, 0.95))), ("frogspell", box(40.0, 24.0, 44.0, (0.3, 0.8, 0.3))),
                ("hercules", box(24.0, 48.0, 24.0, (0.95, 0.75, 0.2))), ("power", sphere(30.0, (0.95, 0.8, 0.1))),
                ("rblades", star(40.0, (0.8, 0.9, 1.0), points=4)), ("sticky", sphere(26.0, (0.7, 0.9, 0.2))),
                ("vanish", sphere(30.0, (0.85, 0.85, 1.0)))]
    for p, shape in powerups:
        flags = SMOOTH | TRANSPARENT if p == "vanish" else SMOOTH
        ms.append(M(p + ".ndo", N(p, shape, flags=flags, keys=spin_keys(39, 2.0))))
    # A restart post: a flat ring the ball drops through and the hand jumps out of.
    ms.append(single("restpost.ndo", annulus(12.0, 18.0, (0.95, 0.85, 0.3))))
    # The shots, each as big as its collision sphere at the scale it flies at.
    shots = [("bolt", star(120.0, (0.7, 0.85, 1.0))), ("boulder", sphere(40.0, (0.55, 0.5, 0.45))),
             ("bubble1", sphere(47.0, (0.75, 0.9, 1.0))), ("bubble2", sphere(36.0, (0.75, 0.9, 1.0))),
             ("cancerclaw", wedge(160.0, 80.0, 240.0, (0.9, 0.35, 0.25))), ("cannon", sphere(240.0, (0.2, 0.2, 0.22))),
             ("fireball", sphere(58.0, (1.0, 0.45, 0.1))), ("klospie", star(400.0, (0.95, 0.8, 0.2))),
             ("missile", box(80.0, 80.0, 460.0, (0.75, 0.75, 0.8))), ("pre1tooth", wedge(14.0, 30.0, 14.0, (0.95, 0.95, 0.85))),
             ("snowball", sphere(40.0, (0.95, 0.97, 1.0))), ("sting", box(20.0, 20.0, 160.0, (0.95, 0.85, 0.2)))]
    ms += [single(f + ".ndo", shape) for f, shape in shots]
    ms[-12]["root"]["flags"] = ms[-6]["root"]["flags"] = UNLIT | SMOOTH  # the bolt and the fireball glow
    # The bomb's fuse and the spider bomb's walk: one looping animation each.
    ms.append(M("bomb.ndo", N("bomb", sphere(50.0, (0.12, 0.12, 0.14)), keys=spin_keys(39, 0.25)), [(0, 39, 0.6)]))
    ms.append(M("spiderbomb.ndo", N("spiderbomb", sphere(90.0, (0.3, 0.3, 0.35)),
                                    kids=[N(f"leg{k}", box(20.0, 20.0, 150.0, (0.2, 0.2, 0.2)), t=(60.0 * (k % 2 * 2 - 1), -40.0, 40.0 * (k // 2 - 1)))
                                          for k in range(6)], keys=spin_keys(19, 0.1)), [(0, 19, 1.0)]))
    return ms

def grown(model, k):
    """The model k times larger: its shapes and the places of its nodes."""
    def node(n):
        if n["shape"]:
            n["shape"][0] = [(x * k, y * k, z * k) for (x, y, z) in n["shape"][0]]
        n["t"] = tuple(c * k for c in n["t"])
        for kid in n["kids"]:
            node(kid)
    node(model["root"])
    return model

def bank_title():
    # The menus place these in front of the camera, a few hundred units away.
    box_col = (0.1, 0.16, 0.45)
    return [single("titleboxb.ndo", box(80.0, 34.0, 4.0, box_col), flags=UNLIT | SMOOTH),
            single("titleboxbf.ndo", box(80.0, 34.0, 4.0, box_col), flags=UNLIT | SMOOTH | TRANSPARENT, alpha=128),
            M("newwave.ndo", N("newwave", plane(240.0, 36.0, [(0.2, 0.5, 1.0), (0.3, 0.8, 1.0), (0.9, 0.9, 1.0)]), flags=UNLIT | SMOOTH,
                               keys=spin_keys(159, 0.25, axis=0)), sixteen()),
            # The title's glove waves with quick gestures and is listened to at no frame.
            grown(hand("newglove.ndo", (0.97, 0.97, 0.95), "glove.bmp", placed=HAND_GAITS), 30.0)]

def singles(prefix, bases, variants, shape_of):
    ms = []
    for i, b in enumerate(bases):
        for j, v in enumerate(variants):
            ms.append(single(f"{prefix}{b}{v}.ndo", shape_of(b, col(i + j))))
    return ms

def course_shape(b, c):
    if b in ("ramp", "cone"): return wedge(4, 1.5, 4, c)
    if b in ("pillar", "post", "hoop"): return cylinder(0.6, 4, c)
    return box(4, 1 if b in ("step", "pad", "plank", "bar", "beam") else 3, 2, c)

# The course's creatures, modelled at the size their types scale them down from (about 40 units
# across in the world), each with the sixteen animations their scripts play.
def course_creatures():
    def creature(file, scale, body, kids):
        k = 1.0 / scale
        return M(file, N(file.split(".")[0], body(k), kids=[N(n, shape(k), t=tuple(c * k for c in at)) for n, shape, at in kids]),
                 sixteen())
    eye = lambda k: sphere(3 * k, (0.95, 0.95, 0.9), seg=6, rings=4)
    return [
        # A round hopper that carries a gem: the ball knocks it out at a touch.
        creature("dibber.ndo", 0.125, lambda k: sphere(16 * k, (0.35, 0.8, 0.4)),
                 [("dibhat", lambda k: wedge(14 * k, 12 * k, 14 * k, (0.9, 0.3, 0.6)), (0, 14, 0)), ("dibeye", eye, (0, 6, 14))]),
        # A long-legged charger with a snout.
        creature("raptor.ndo", 0.075, lambda k: box(18 * k, 20 * k, 34 * k, (0.75, 0.45, 0.2)),
                 [("rapsnout", lambda k: wedge(12 * k, 10 * k, 14 * k, (0.8, 0.55, 0.3)), (0, 6, 22)), ("rapeye", eye, (0, 12, 14))]),
        # A broad springy back for the hand to ride.
        creature("dennis.ndo", 0.05, lambda k: box(36 * k, 16 * k, 36 * k, (0.3, 0.5, 0.9)),
                 [("dentop", lambda k: cylinder(14 * k, 4 * k, (0.95, 0.85, 0.3)), (0, 8, 0))]),
        # A squat cannon that turns to face the hand.
        creature("cannon.ndo", 0.05, lambda k: box(30 * k, 16 * k, 30 * k, (0.35, 0.35, 0.4)),
                 [("canbarrel", lambda k: box(10 * k, 10 * k, 30 * k, (0.2, 0.2, 0.22)), (0, 10, 14))]),
        # A box on the move: a creature with no set-up of its own, only its script.
        creature("boxthing.ndo", 0.075, lambda k: box(26 * k, 26 * k, 26 * k, (0.85, 0.7, 0.3)),
                 [("boxlid", lambda k: box(28 * k, 4 * k, 28 * k, (0.6, 0.3, 0.2)), (0, 14, 0))]),
    ] + yard_creatures(creature, eye)

# The yard's shooters, chargers and thieves, whose frame cues need animations sixty frames long,
# and the sting the charger shoots.
def yard_creatures(creature, eye):
    long = lambda file, scale, body, kids: dict(creature(file, scale, body, kids), anims=sixteen(step=60))
    return [
        # A bee that charges the ball and shoots stings at the hand.
        long("bovva.ndo", 0.05, lambda k: sphere(12 * k, (0.95, 0.8, 0.1)),
             [("bovwing", lambda k: box(30 * k, 2 * k, 8 * k, (0.9, 0.9, 1.0)), (0, 10, 0)), ("boveye", eye, (0, 4, 11))]),
        # A floating pot that sprays fire at the nearer of the hand and the ball.
        long("crumpet.ndo", 0.1, lambda k: cylinder(12 * k, 14 * k, (0.8, 0.3, 0.2)),
             [("crumspout", lambda k: cylinder(4 * k, 10 * k, (0.5, 0.2, 0.1)), (0, 12, 8)), ("crumeye", eye, (0, 8, 12))]),
        # A thief that runs off with the ball and throws eggs at the hand.
        long("chuck.ndo", 0.05, lambda k: box(20 * k, 26 * k, 16 * k, (0.6, 0.2, 0.7)),
             [("chuckhead", lambda k: sphere(9 * k, (0.8, 0.6, 0.5)), (0, 20, 0)), ("chuckeye", eye, (0, 20, 9))]),
        # A sucker that draws the ball into its mouth and spits it out high.
        long("sucker.ndo", 0.05, lambda k: sphere(16 * k, (0.3, 0.7, 0.7)),
             [("SukFan", lambda k: cylinder(8 * k, 6 * k, (0.2, 0.3, 0.35)), (0, 4, 16)),
              ("SukWhist", lambda k: cylinder(3 * k, 10 * k, (0.9, 0.9, 0.9)), (0, 16, 0))]),
        # A long-backed runner the hand can climb onto from behind; its run, charge, trot and halt
        # cover the frames its dust and footfalls are cued at.
        dict(long("swish.ndo", 0.1, lambda k: box(16 * k, 14 * k, 40 * k, (0.8, 0.75, 0.6)),
             [("swishblade", lambda k: wedge(6 * k, 12 * k, 10 * k, (0.5, 0.5, 0.55)), (0, 12, 14)),
              ("swishboty", lambda k: box(14 * k, 4 * k, 14 * k, (0.6, 0.3, 0.2)), (0, 9, -4))]),
             anims=runner_anims()),
        single("sting.ndo", wedge(0.6, 0.6, 2.0, (0.2, 0.2, 0.1))),
    ]

def runner_anims():
    anims = sixteen(step=60)
    for n, first, last in ((0, 130, 170), (3, 70, 100), (9, 40, 70), (14, 90, 120), (15, 0, 30)):
        anims[n] = (first, last, 0.6667)
    return anims

# The hub's singing creature: a body and the head that it raises, named for each hub part.
def hub_creature():
    k = 1.0 / 0.15
    heads = [N(f"HubChick{i}", sphere(5 * k, (0.95, 0.85, 0.2)), t=(0, 10 * k, 3 * k),
               kids=[N(f"hubbeak{i}", wedge(3 * k, 2 * k, 4 * k, (0.95, 0.5, 0.1)), t=(0, 0, 5 * k))]) for i in (1, 2, 3)]
    return [M("hubchicken1.ndo", N("hubchicken", sphere(8 * k, (0.95, 0.95, 0.9)), kids=heads), sixteen())]

def bank_trevain():
    bases = ["ramp", "wall", "step", "pillar", "hoop", "bar", "plank", "gate", "cone", "post", "crate", "arch", "pad", "block", "beam"]
    ms = singles("tv", bases, ["a", "b", "c"], course_shape)
    for m in ms[:4]:
        m["anims"] = sixteen()
        m["root"]["keys"] = animated()
    # The pool's surface: a thin translucent sheet whose texture ripples.
    pool = single("tvwater.ndo", box(2, 0.1, 2, (0.8, 0.9, 1.0)), tex="pool.bmp", flags=SMOOTH | TRANSPARENT | RIPPLES, alpha=150)
    return ms + course_creatures() + [pool]

def bank_zintaro():
    bases = ["stall", "flag", "drum", "barrel", "crate", "sign", "bench", "arch", "post", "rope", "stand", "bunting", "lamp", "cart"]
    ms = singles("cz", bases, ["1", "2", "3"], lambda b, c: box(2, 2, 2, c) if b not in ("post", "lamp", "drum") else cylinder(0.6, 2.5, c))
    for m in ms:
        if m["file"].startswith("czlamp"):  # a lamp is only its glow
            m["root"].update(shape=None, flags=0, sprite=dict(texture="glow.bmp", size=[90, 86]))
    for m in ms[:3]:
        m["anims"] = sixteen()
        m["root"]["keys"] = animated()
    return ms

def ring(name, n, r, make, y=0.0):
    return [make(f"{name}{i}", (r * math.cos(2 * math.pi * i / n), y, r * math.sin(2 * math.pi * i / n)), i) for i in range(n)]

def bank_kelbarosk():
    horses = ring("horse", 8, 3.0, lambda nm, t, i: N(nm, box(0.5, 0.8, 1.2, col(i)), t=(t[0], 1.0, t[2])))
    poles = ring("pole", 8, 3.0, lambda nm, t, i: N(nm, cylinder(0.08, 3.0, (0.95, 0.85, 0.3)), t=t))
    carousel = N("carousel", None, flags=0, kids=[N("canopy", cylinder(3.8, 0.6, (0.9, 0.2, 0.3)), t=(0, 3.0, 0))] + horses + poles,
                 keys=animated())
    cars = ring("car", 8, 4.0, lambda nm, t, i: N(nm, box(1.0, 0.8, 0.8, col(i)), t=t))
    wheel = N("bigwheel", cylinder(0.4, 0.6, (0.7, 0.7, 0.75)), kids=cars, keys=spin_keys(159, 1.0, axis=2))
    tent = N("tent", wedge(5, 4, 5, (0.9, 0.9, 0.9)), kids=[N(f"tentflag{i}", box(0.1, 0.6, 0.5, col(i)), t=(i - 1.0, 4.0, 0)) for i in range(3)])
    balloons = N("balloons", None, flags=0, kids=[N(f"balloon{i}", sphere(0.4, col(i)), t=(0.5 * i - 1, 2 + 0.3 * i, 0),
                                                    sprite=dict(texture="shine.bmp", size=[86, 86]) if i == 0 else None) for i in range(5)])
    lamp = N("lamp", cylinder(0.1, 3, (0.3, 0.3, 0.3)), kids=[N("lampbulb", sphere(0.25, (1.0, 0.95, 0.6)), t=(0, 3.1, 0), flags=UNLIT | SMOOTH,
                                                                   sprite=dict(texture="glow.bmp", size=[263, 263]))])
    clown = N("clownhead", sphere(1.0, (0.98, 0.9, 0.8)), kids=[N("clownnose", sphere(0.25, (0.95, 0.1, 0.1)), t=(0, 0, 1.0))])
    return [M("carousel.ndo", carousel, sixteen()), M("bigwheel.ndo", wheel, sixteen()), M("tent.ndo", tent), M("balloons.ndo", balloons),
            M("lamp.ndo", lamp), M("clownhead.ndo", clown)]

def bank_pimardule():
    green, brown, stone = (0.25, 0.65, 0.25), (0.5, 0.33, 0.2), (0.55, 0.52, 0.48)
    leaves = lambda n: [N(f"leaf{i}", wedge(0.6, 0.1, 2.0, green), t=(0, 4.0, 0)) for i in range(n)]
    mammoth = N("mammoth", box(3, 2.5, 4, brown), kids=[
        N("mamhead", box(1.6, 1.6, 1.4, brown), t=(0, 0.8, 2.4), kids=[N("mamtrunk", cylinder(0.25, 1.6, brown), t=(0, -1.6, 0.6))]),
        N("mamtuskL", cylinder(0.1, 1.0, (0.95, 0.95, 0.85)), t=(-0.5, 0.3, 2.8)),
        N("mamtuskR", cylinder(0.1, 1.0, (0.95, 0.95, 0.85)), t=(0.5, 0.3, 2.8))] +
        [N(f"mamleg{i}", cylinder(0.4, 1.6, brown), t=(1.0 if i % 2 else -1.0, -2.8, 1.4 if i < 2 else -1.4)) for i in range(4)] +
        [N("mamtail", cylinder(0.1, 0.8, brown), t=(0, 0.5, -2.0))], keys=animated())
    ptero = N("pterosaur", box(0.8, 0.6, 2.0, (0.6, 0.4, 0.5)), kids=[
        N("wingL", wedge(3, 0.1, 1.5, (0.7, 0.5, 0.6)), t=(-1.5, 0, 0), keys=spin_keys(159, 0.2, axis=2)),
        N("wingR", wedge(3, 0.1, 1.5, (0.7, 0.5, 0.6)), t=(1.5, 0, 0), keys=spin_keys(159, -0.2, axis=2)),
        N("pterhead", wedge(0.5, 0.4, 1.2, (0.6, 0.4, 0.5)), t=(0, 0.2, 1.4)), N("ptertail", cylinder(0.1, 1.0, (0.6, 0.4, 0.5)), t=(0, 0, -1.4))])
    return [M("palm.ndo", N("palmtrunk", cylinder(0.3, 4.0, brown), kids=leaves(5))),
            M("fern.ndo", N("fern", None, flags=0, kids=[N(f"frond{i}", wedge(0.4, 0.6, 1.2, green)) for i in range(4)])),
            single("rock1.ndo", box(2, 1.5, 2, stone)), single("rock2.ndo", wedge(2.5, 2, 2.5, stone)),
            M("volcano.ndo", N("volcano", wedge(8, 6, 8, (0.4, 0.3, 0.3)), kids=[
                N("volsmoke", None, flags=0, t=(0, 6.5, 0), sprite=dict(texture="smoke.bmp", size=[480, 480]), alpha=200)])),
            M("bones.ndo", N("bones", None, flags=0, kids=[N(f"bone{i}", cylinder(0.12, 1.5, (0.95, 0.93, 0.85)), t=(0.4 * i, 0, 0)) for i in range(3)])),
            M("egg.ndo", N("egg", sphere(0.7, (0.95, 0.9, 0.75)), kids=[N("shelltop", wedge(0.8, 0.3, 0.8, (0.95, 0.9, 0.75)), t=(0, 0.6, 0)),
                                                                        N("shellbot", wedge(0.8, 0.3, 0.8, (0.95, 0.9, 0.75)), t=(0, -0.6, 0))])),
            M("hut.ndo", N("hut", box(3, 2, 3, brown), kids=[N("hutroof", wedge(3.6, 1.5, 3.6, (0.75, 0.65, 0.3)), t=(0, 1, 0)),
                                                              N("hutdoor", box(0.8, 1.4, 0.1, (0.3, 0.2, 0.1)), t=(0, -0.3, 1.5)),
                                                              N("hutpole", cylinder(0.1, 3, brown), t=(1.8, -1, 1.8))])),
            M("totem.ndo", N("totem", cylinder(0.6, 1, brown), kids=[N(f"totface{i}", box(1.2, 1, 1.2, col(i)), t=(0, 1 + i, 0)) for i in range(4)])),
            M("mammoth.ndo", mammoth, sixteen()), M("pterosaur.ndo", ptero, sixteen()),
            M("geyser.ndo", N("geyser", cylinder(1.0, 0.3, stone), kids=[N(f"jet{i}", cylinder(0.2 - 0.05 * i, 1.5, (0.6, 0.8, 1.0)), t=(0, 0.3 + 1.5 * i, 0),
                                                                           flags=SMOOTH | TRANSPARENT, alpha=160) for i in range(3)]))]

def bank_wexillomar():
    stone, wood = (0.7, 0.68, 0.62), (0.55, 0.38, 0.22)
    def kids(name, n, make): return [make(f"{name}{i}", i) for i in range(n)]
    return [
        M("hubtower.ndo", N("hubtower", cylinder(2, 10, stone), kids=kids("towwin", 8, lambda nm, i: N(nm, box(0.6, 1, 0.2, (0.3, 0.5, 0.9)),
                                                                                                    t=(2 * math.cos(i), 2 + i, 2 * math.sin(i)))))),
        M("hubgate.ndo", N("hubgate", box(6, 5, 1, stone), kids=kids("gatebar", 6, lambda nm, i: N(nm, cylinder(0.1, 4, (0.3, 0.3, 0.3)), t=(i - 2.5, 0, 0.6))))),
        M("hubbridge.ndo", N("hubbridge", None, flags=0, kids=kids("plank", 10, lambda nm, i: N(nm, box(3, 0.2, 0.5, wood), t=(0, 0, 0.6 * i))))),
        M("hubtree.ndo", N("hubtree", cylinder(0.5, 5, wood), kids=kids("treetop", 6, lambda nm, i: N(nm, sphere(1.2, (0.2, 0.6 + 0.05 * i, 0.25)),
                                                                                                     t=(math.cos(i), 5 + 0.4 * i, math.sin(i)))))),
        M("hubfountain.ndo", N("hubfountain", cylinder(3, 0.8, stone), kids=kids("fjet", 4, lambda nm, i: N(nm, cylinder(0.15, 2, (0.6, 0.8, 1.0)),
                                                                                                          t=(math.cos(i * 1.57), 0.8, math.sin(i * 1.57)),
                                                                                                          flags=SMOOTH | TRANSPARENT, alpha=150)))),
        M("hubsign.ndo", N("hubsign", cylinder(0.2, 4, wood), kids=kids("signboard", 6, lambda nm, i: N(nm, box(2, 0.5, 0.1, col(i)), t=(1, 1 + 0.5 * i, 0),
                                                                                                      tex=f"world{i + 1}.bmp")))),
        M("hubclock.ndo", N("hubclock", cylinder(2, 0.3, (0.95, 0.95, 0.9)),
                            kids=[N("hourhand", box(0.15, 1.0, 0.05, (0.1, 0.1, 0.1)), keys=spin_keys(159, 0.25, axis=1)),
                                  N("minutehand", box(0.1, 1.6, 0.05, (0.1, 0.1, 0.1)), keys=spin_keys(159, 2.0, axis=1))] +
                            kids("mark", 12, lambda nm, i: N(nm, box(0.1, 0.3, 0.05, (0.2, 0.2, 0.2)),
                                                              t=(1.7 * math.sin(i * math.pi / 6), 0.35, 1.7 * math.cos(i * math.pi / 6))))), sixteen()),
        M("hubwall.ndo", N("hubwall", box(10, 3, 1, stone), kids=kids("crenel", 5, lambda nm, i: N(nm, box(1, 1, 1, stone), t=(2 * i - 4, 2, 0))))),
        M("hubwindmill.ndo", N("hubwindmill", cylinder(1.5, 6, (0.9, 0.85, 0.75)), kids=[
            N("rotor", None, flags=0, t=(0, 5.5, 1.6), keys=spin_keys(159, 2.0, axis=2),
              kids=kids("sail", 4, lambda nm, i: N(nm, box(0.6, 3, 0.1, (0.95, 0.95, 0.95)), t=(0, 0, 0.5))))]), sixteen()),
        M("hubstairs.ndo", N("hubstairs", None, flags=0, kids=kids("stair", 4, lambda nm, i: N(nm, box(3, 0.5, 1, stone), t=(0, 0.5 * i, i))))),
    ]

def bank_bonus():
    ms = [single("ballbit.ndo", wedge(0.4, 0.3, 0.4, (0.95, 0.45, 0.1)))]
    for i in range(13):
        ms.append(single(f"tunnel{i:02d}.ndo", cylinder(3.0, 4.0, col(i), seg=10), tex="tunnel.bmp"))
    for i in range(13):
        ms.append(single(f"lava{i:02d}.ndo", box(4, 0.5, 4, (1.0, 0.3 + 0.03 * i, 0.05)), flags=UNLIT | SMOOTH,
                         sprite=dict(texture="glow.bmp", size=[263, 263]) if 3 <= i < 6 else None))
    for m in ms[1:4] + ms[14:17]:  # three turning tunnel pieces, three bubbling lava pieces
        m["anims"] = sixteen()
        m["root"]["keys"] = animated()
    return ms

# ---- the stand-in banks: a floor, a block and a post for every level and world still to be modelled ----

# Each world's floor, block and post colours.
WORLD_LOOKS = {
    "hub": [(0.35, 0.7, 0.3), (0.75, 0.6, 0.4), (0.9, 0.85, 0.7)],
    "atlantis": [(0.15, 0.45, 0.6), (0.3, 0.8, 0.8), (0.85, 0.85, 0.95)],
    "carnival": [(0.9, 0.2, 0.25), (0.95, 0.8, 0.2), (0.95, 0.95, 0.95)],
    "pirates": [(0.85, 0.75, 0.5), (0.5, 0.33, 0.2), (0.15, 0.2, 0.35)],
    "prehist": [(0.45, 0.55, 0.2), (0.55, 0.4, 0.25), (0.6, 0.58, 0.5)],
    "fortress": [(0.35, 0.3, 0.4), (0.55, 0.5, 0.6), (0.6, 0.1, 0.15)],
    "space": [(0.1, 0.1, 0.25), (0.6, 0.2, 0.7), (0.7, 0.9, 1.0)],
    "show": [(0.8, 0.65, 0.2), (0.3, 0.2, 0.5), (0.95, 0.9, 0.8)],
}

# (bank, id, model prefix, world look)
STANDIN_BANKS = [(f"HUB{i}", i + 1, f"h{i}", "hub") for i in range(1, 9)] + [
    ("CAVE", 10, "cv", "hub"), ("AT_SHARED", 12, "ats", "atlantis"), ("ATLANTIS_LEVEL1", 13, "at1", "atlantis"),
    ("ATLANTIS_LEVEL2", 14, "at2", "atlantis"), ("ATLANTIS_LEVEL3A", 15, "at3", "atlantis"),
    ("ATLANTIS_BOSS", 17, "atb", "atlantis"), ("ATLANTIS_BONUS", 18, "atx", "atlantis"),
    ("CARNIVAL_LEVEL1", 20, "ca1", "carnival"), ("CARNIVAL_LEVEL3A", 23, "ca3", "carnival"),
    ("CARNIVAL_BOSS", 25, "cab", "carnival"), ("CARNIVAL_BONUS", 26, "cax", "carnival"),
    ("OW_SHARED", 27, "ows", "space"), ("OOTW_ZINTARO", 29, "ow1", "space"), ("OOTW_LEVEL2B", 30, "ow2", "space"),
    ("OOTW_LEVEL3", 31, "ow3", "space"), ("OOTW_BOSS1", 33, "owb", "space"), ("OOTW_BONUS", 35, "owx", "space"),
    ("PC_SHARED", 38, "pcs", "pirates"), ("PIRATES_LEVEL1", 39, "pc1", "pirates"), ("PIRATES_ZINTARO", 40, "pc2", "pirates"),
    ("PIRATES_LEVEL3B", 43, "pc3", "pirates"), ("PIRATES_BOSS", 44, "pcb", "pirates"), ("PIRATES_BONUS", 45, "pcx", "pirates"),
    ("PREHIST_LEVEL1A", 47, "pr1", "prehist"), ("PREHIST_ZINTARO", 49, "pr2", "prehist"),
    ("PREHIST_LEVEL3B", 52, "pr3", "prehist"), ("PREHIST_BOSS", 53, "prb", "prehist"),
    ("FF_SHARED", 55, "ffs", "fortress"), ("FORTRESS_LEVEL1A", 56, "ff1", "fortress"), ("FORTRESS_ZINTARO", 58, "ff2", "fortress"),
    ("FORTRESS_LEVEL3B", 61, "ff3", "fortress"), ("FORTRESS_BOSS", 62, "ffb", "fortress"), ("FORTRESS_BONUS", 63, "ffx", "fortress"),
    ("INTRO", 65, "in", "show"), ("OUTRO", 66, "ou", "show"), ("WAYROOM", 67, "wy", "hub"), ("PRESENT", 68, "ps", "show"),
    ("FLYTHRU", 69, "fl", "hub"), ("TWEEN", 71, "tw", "space"),
]

def bank_carnival_boss_props():
    # The carnival boss's props: the klospie it throws, the spring, and the boxing glove whose fist
    # node carries the glove's second collision sphere.
    return [single("klospie.ndo", sphere(1.5, (0.95, 0.85, 0.3))),
            single("spring.ndo", cylinder(1.0, 2.5, (0.7, 0.7, 0.75))),
            M("boxingg.ndo", N("bglove", cylinder(0.4, 3, (0.6, 0.3, 0.2)),
                               kids=[N("bglvh", sphere(1.2, (0.9, 0.1, 0.1)), t=(0, 3, 0))]))] + [carnival_boss()]

# The carnival boss: a tall cabinet on two feet with a throwing hand, about 80 units high in the
# world. Its script plays the throw (0), the carousel's wind-up (1), the reel (4), the queued
# stance (10) and the walk (15), whose frames its arena listens for.
def carnival_boss():
    k = 1.0 / 0.06
    red, gold, wood = (0.85, 0.2, 0.25), (0.95, 0.8, 0.25), (0.55, 0.35, 0.2)
    ranges = [(0, 60, 1.0), (70, 110, 1.0), (0, 60, 1.0), (0, 60, 1.0), (200, 240, 1.0)] + \
             [(120, 140, 1.0)] * 10 + [(0, 40, 1.0)]
    body = N("kloset", box(40 * k, 70 * k, 30 * k, red), t=(0, 0, 0),
             kids=[N("kloslid", box(44 * k, 6 * k, 34 * k, gold), t=(0, 38 * k, 0)),
                   N("KlosFingL", sphere(8 * k, gold, seg=6, rings=4), t=(-28 * k, 20 * k, 10 * k)),
                   N("KloToeL", box(12 * k, 8 * k, 18 * k, wood), t=(-12 * k, -38 * k, 4 * k)),
                   N("KloToeR", box(12 * k, 8 * k, 18 * k, wood), t=(12 * k, -38 * k, 4 * k))],
             keys=spin_keys(240, 0.05, axis=2))
    return M("kloset.ndo", body, ranges)

# The bosses' bodies, modelled at the size their types scale them down from, each with the
# animations their fights time their cues by: (first frame, last frame, speed) by number.
def frames(table, default=(0, 9, 1.0)):
    return [table.get(i, default) for i in range(16)]

def boss(file, scale, body, kids, anims, turns=480):
    k = 1.0 / scale
    parts = [N(n, shape(k) if shape else None, t=tuple(c * k for c in at), sprite=spr) for n, shape, at, spr in kids]
    return M(file, N(file.split(".")[0], body(k), kids=parts, keys=spin_keys(turns, 0.05)), anims)

def bank_atlantis_boss_cast():
    # The three-part boss: the big swimming creature with its two seats, the crab with its claws,
    # the bubble spitter.
    return [
        boss("murl.ndo", 0.075, lambda k: box(120 * k, 40 * k, 160 * k, (0.2, 0.45, 0.7)),
             [("cancerpolly", lambda k: cylinder(14 * k, 4 * k, (0.9, 0.5, 0.3)), (-30, 24, 10), None),
              ("kpolly", lambda k: cylinder(10 * k, 4 * k, (0.9, 0.9, 0.4)), (30, 24, -20), None),
              ("murlfin", lambda k: wedge(20 * k, 30 * k, 40 * k, (0.15, 0.35, 0.6)), (0, 30, -50), None)],
             frames({8: (0, 20, 1.0), 12: (130, 150, 1.0), 15: (25, 50, 1.0)})),
        boss("cancer.ndo", 0.075, lambda k: box(36 * k, 16 * k, 28 * k, (0.85, 0.3, 0.2)),
             [("canlftlinkclaw", lambda k: box(10 * k, 8 * k, 14 * k, (0.95, 0.4, 0.3)), (-22, 4, 16), None),
              ("canrtlinkclaw", lambda k: box(10 * k, 8 * k, 14 * k, (0.95, 0.4, 0.3)), (22, 4, 16), None)],
             frames({7: (350, 380, 1.0), 15: (280, 330, 1.0)})),
        boss("kirk.ndo", 0.075, lambda k: sphere(14 * k, (0.4, 0.8, 0.5)),
             [("kirklip", lambda k: cylinder(6 * k, 6 * k, (0.9, 0.9, 0.9)), (0, 4, 12), None)],
             frames({0: (0, 30, 1.0), 3: (40, 50, 1.0), 4: (60, 70, 1.0), 10: (80, 95, 1.0), 12: (100, 115, 1.0),
                     15: (170, 190, 1.0)})),
    ]

def bank_fear_boss_cast():
    # The electric giant with its two sparking hands, and the glowing cover of an electrified lift.
    hands = dict(texture="frankhands.bmp", size=[40, 40])
    return [
        boss("frankie2.ndo", 0.065, lambda k: box(50 * k, 110 * k, 30 * k, (0.35, 0.55, 0.35)),
             [("GrmHead", lambda k: box(30 * k, 30 * k, 30 * k, (0.45, 0.65, 0.4)), (0, 70, 0), None),
              ("Ei_LegL2", lambda k: box(16 * k, 40 * k, 16 * k, (0.2, 0.2, 0.25)), (-14, -60, 0), None),
              ("Ei_LegR2", lambda k: box(16 * k, 40 * k, 16 * k, (0.2, 0.2, 0.25)), (14, -60, 0), None),
              ("FrnHandL", None, (-40, 20, 10), hands), ("FrnHandR", None, (40, 20, 10), hands)],
             frames({0: (0, 14, 1.0), 1: (200, 240, 1.0), 2: (250, 270, 1.0), 3: (280, 290, 1.0), 4: (300, 330, 1.0),
                     9: (340, 350, 1.0), 10: (360, 380, 1.0), 11: (390, 400, 1.0), 12: (410, 420, 1.0),
                     15: (10, 110, 1.0)})),
        single("elecplat.ndo", box(4.2, 0.4, 4.2, (0.6, 0.7, 1.0)), flags=UNLIT | SMOOTH),
    ]

def bank_prehist_boss_cast():
    # The big lizard: its two feet and its heart carry its collision spheres.
    return [
        boss("willy.ndo", 0.375, lambda k: box(50 * k, 60 * k, 90 * k, (0.45, 0.55, 0.25)),
             [("RapFootR", lambda k: box(12 * k, 10 * k, 18 * k, (0.35, 0.4, 0.2)), (18, -30, 10), None),
              ("RapFootL", lambda k: box(12 * k, 10 * k, 18 * k, (0.35, 0.4, 0.2)), (-18, -30, 10), None),
              ("RapHeart", lambda k: sphere(10 * k, (0.8, 0.3, 0.2)), (0, 20, 30), None)],
             frames({2: (150, 230, 1.0), 3: (0, 30, 1.0), 5: (60, 100, 1.0), 9: (20, 45, 1.0), 12: (40, 60, 1.0),
                     15: (0, 20, 1.0)})),
    ]

BOSS_CASTS = {"CARNIVAL_BOSS": bank_carnival_boss_props, "ATLANTIS_BOSS": bank_atlantis_boss_cast,
              "FORTRESS_BOSS": bank_fear_boss_cast, "PREHIST_BOSS": bank_prehist_boss_cast,
              "OOTW_BOSS1": lambda: bank_space_boss_props(), "PIRATES_BOSS": lambda: bank_pirates_boss_props()}

def rival_model():
    # The rival, a dark glove at the size its type's scale (0.07) shows. Its acts span the frames
    # they cue on: the lightning and the frog-spell shot (0), the fire spray (2), long enough to
    # melt its block flat, the jet flight whose sound fades after frame 150 (4), and the
    # vanishing act (6).
    anims = sixteen()
    anims[0] = (60, 100, 1.0)
    anims[2] = (110, 180, 1.0)
    anims[4] = (100, 200, 1.0)
    anims[6] = (200, 230, 1.0)
    purple = (0.25, 0.1, 0.3)
    return M("evilbrisko.ndo", N("evilbrisko", box(180, 240, 120, purple), kids=[N("evilthumb", box(70, 120, 70, purple), t=(120, -40, 0))]), anims)

def bank_space_boss_props():
    # The space bosses' pieces. The walking robot's feet, which it carries and the hand can ride,
    # and its hidden socket, shown at the robot's scale (0.5). The flying robot ("evilrobot.ndo")
    # and the shoulders and guns of its arms, the level's platforms that its nodes carry.
    steel, dark, glow = (0.55, 0.58, 0.65), (0.3, 0.3, 0.38), (1.0, 0.4, 0.2)
    flyer = N("robbody", box(180, 120, 120, steel), kids=[
        N("roblsho", None, t=(-130, 40, 0), flags=0), N("robrsho", None, t=(130, 40, 0), flags=0),
        N("robface", sphere(50, glow), t=(0, 20, 70)),
        N("roblgun", None, t=(-150, -40, 40), flags=0), N("robrgun", None, t=(150, -40, 40), flags=0)])
    # Its animations span the frames its attacks fire at: the guns (0, 1, both 10), the bombs and
    # the lift (11), the bolt (12); 5 and 6 hover.
    flyer_anims = sixteen()
    for n, r in {0: (80, 100, 1.0), 1: (110, 130, 1.0), 5: (0, 39, 0.5), 6: (40, 79, 0.5), 10: (50, 75, 1.0),
                 11: (170, 220, 1.0), 12: (150, 180, 1.0)}.items():
        flyer_anims[n] = r
    return [single("owbfoot.ndo", box(160, 40, 240, dark)), single("owbsocket.ndo", sphere(10, (0.2, 0.2, 0.2))),
            rival_model(),
            M("evilrobot.ndo", flyer, flyer_anims),
            single("owbshoulder.ndo", box(70, 70, 70, steel)), single("owbgun.ndo", box(40, 40, 110, dark))] + cockpit_panels()

def cockpit_panels():
    # The cockpit's foreground, drawn in the eye's own space 300 ahead of it: the panel (a dash
    # along the bottom and struts at the sides, leaving the middle clear for the robot) and the
    # shield's pane over the whole view, whose alpha follows the shield.
    hull, trim = (0.22, 0.24, 0.3), (0.5, 0.52, 0.6)
    panel = N("panel", None, kids=[
        N("paneldash", box(330, 36, 20, hull), t=(0, -102, 0), flags=UNLIT | SMOOTH),
        N("panellamp", box(36, 8, 24, (0.9, 0.5, 0.15)), t=(0, -88, 0), flags=UNLIT | SMOOTH),
        N("panelleft", box(24, 240, 20, trim), t=(-146, 0, 0), flags=UNLIT | SMOOTH),
        N("panelright", box(24, 240, 20, trim), t=(146, 0, 0), flags=UNLIT | SMOOTH),
        N("paneltop", box(330, 10, 20, trim), t=(0, 110, 0), flags=UNLIT | SMOOTH)])
    pane = N("panelback", plane(330, 250, [(0.35, 0.6, 0.9)]), flags=UNLIT | SMOOTH | TRANSPARENT)
    return [M("panel.ndo", panel), M("panelback.ndo", pane)]

def bank_pirates_boss_props():
    # The pirates' boss, a round creature at the size its type's scale (0.08) shows, and its young
    # ("babyspk2.ndo", 0.05), whose ball node holds a caught ball. Their animations span the frames
    # their behaviours cue on: the float (5), the knock-down (11), the charge (12), the chase (9).
    boss_anims = sixteen()
    for n, r in {5: (60, 90, 0.5), 8: (160, 180, 1.0), 9: (20, 50, 1.0), 11: (100, 120, 1.0), 12: (170, 200, 1.0)}.items():
        boss_anims[n] = r
    young_anims = sixteen()
    for n, r in {10: (0, 90, 1.0), 12: (80, 100, 1.0)}.items():
        young_anims[n] = r
    body, belly = (0.55, 0.35, 0.65), (0.95, 0.75, 0.55)
    boss = N("spank", sphere(500, body), kids=[N("SpkTorso", sphere(250, belly), t=(0, 0, 300))])
    young = N("babyspk2", sphere(300, body), kids=[N("SpJTorso", sphere(150, belly), t=(0, 0, 180)),
                                                   N("SpJBall", None, t=(0, 120, 320), flags=0)])
    return [M("spank.ndo", boss, boss_anims), M("babyspk2.ndo", young, young_anims), rival_model()]

# ---- the rival's scenes: the boss levels it turns up in carry its model ----

def rival_box():
    # The carnival arena's box the rival pops out of on its spring: its lid swings open over the
    # first ninety frames, as the pop comes.
    lid = [(0, [0.0, 0.0, 0.0, 1.0]), (70, [0.0, 0.0, 0.0, 1.0]), (90, [-0.819, 0.0, 0.0, 0.574])]
    wood, trim = (0.55, 0.2, 0.5), (0.95, 0.8, 0.25)
    body = N("rivalbox", box(40, 30, 40, wood), kids=[N("rivalboxlid", box(42, 4, 42, trim), t=(0, 17, 0), keys={"rotation": lid})])
    return M("rivalbox.ndo", body, [(0, 90, 1.0)])

RIVAL_SCENES = {"ATLANTIS_BOSS": lambda: [rival_model()], "ATLANTIS_BONUS": lambda: [rival_model()],
                "CARNIVAL_BOSS": lambda: [rival_model(), rival_box()], "PREHIST_BOSS": lambda: [rival_model()],
                "FORTRESS_BOSS": lambda: [rival_model()], "TWEEN": lambda: [rival_model()]}

def cutscene(file, prefix, frames, points):
    # A cut-scene's main actor: a turntable whose one long animation times the scene, a lantern at
    # its centre, the camera's eye and look-at nodes, and the node points the scene's effects start
    # from, riding round with it.
    eye = N(f"{prefix}eye", None, flags=0, t=(0, 16, -42))
    look = N(f"{prefix}look", None, flags=0, t=(0, 2, 0))
    marks = [N(f"{prefix}pt{i}", sphere(0.3, col(i)), t=t) for i, t in enumerate(points)]
    root = N(f"{prefix}scene", cylinder(0.8, 0.4, (0.9, 0.8, 0.3)), kids=[eye, look] + marks, keys=spin_keys(frames - 1, 0.5))
    return M(file, root, [(0, frames - 1, 1.0)])

# The node points of the intro (the castle's spires, the wizard's hand and the bolt's mark) and of
# the outro (the wizard and the fireball's start), in the turntable's units.
INTRO_POINTS = [(0, 4, 6), (0, 3, 3), (3, 5, 4), (-6, 7, 8), (-3, 8, 9), (0, 9, 10), (3, 8, 9), (6, 7, 8), (-4, 5, 11), (4, 5, 11)]
OUTRO_POINTS = [(0, 3, 6), (-8, 5, -2), (-6, 6, 8), (-3, 7, 9), (0, 8, 10), (3, 7, 9), (6, 6, 8), (-4, 4, 11), (4, 4, 11)]
CUTSCENES = {"INTRO": lambda: [cutscene("inscene.ndo", "in", 1200, INTRO_POINTS)],
             "OUTRO": lambda: [cutscene("ouscene.ndo", "ou", 620, OUTRO_POINTS)]}

def flythrough_carrier():
    # The butterfly the fly-throughs' camera follows along their route, in the eighth hub part's
    # bank that both load; at its type's scale (0.05) it spans some 20 units.
    body, wing = (0.3, 0.2, 0.15), (0.95, 0.6, 0.2)
    root = N("butterfly", cylinder(30, 160, body), kids=[
        N("butterflyl", box(180, 10, 140, wing), t=(-100, 0, 0)), N("butterflyr", box(180, 10, 140, wing), t=(100, 0, 0))])
    return [M("butterfly.ndo", root, sixteen())]
# The pirates' bonus lake: a thin translucent sheet on its water, for the shadows that fall on it.
STANDIN_POOLS = {"PIRATES_BONUS": lambda: [single("pcxwater.ndo", box(2, 0.1, 2, (0.35, 0.55, 0.75)), flags=SMOOTH | TRANSPARENT | RIPPLES, alpha=150)]}

# The cave's and the wayroom's pieces carry pictures, so that the software modes (which draw only
# textured meshes) show them; the cave has a patch of snow where the hand walks from its start.
TEXTURED_STANDINS = {"CAVE": ("hbfloor.bmp", "hbblock.bmp", "hbpost.bmp"), "WAYROOM": ("hbfloor.bmp", "hbblock.bmp", "hbpost.bmp")}
STANDIN_PATCHES = {"CAVE": lambda: [single("cvsnow.ndo", box(4, 0.25, 4, (0.95, 0.97, 1.0)), tex="hbsnow.bmp")]}

def textured(models, pictures):
    for m, tex in zip(models, pictures): m["root"]["tex"] = tex
    return models

# ---- software pictures for the assault course and the arenas ----
# The software modes draw only meshes with a 64-wide picture, so the course's pieces, the boss and
# bonus arenas' floor, block and post and their props carry one in their colours (they are lit, so
# no vertex colours would show through a pale one), demo.tex.
ARENAS = ["ATLANTIS_BOSS", "ATLANTIS_BONUS", "CARNIVAL_BOSS", "CARNIVAL_BONUS", "PIRATES_BOSS", "PIRATES_BONUS",
          "PREHIST_BOSS", "FORTRESS_BOSS", "OOTW_BOSS1"]
# The prefix of each world's surface pictures in its texture bank.
WORLD_TEXTURES = {"atlantis": "at", "carnival": "ca", "pirates": "pc", "prehist": "pr", "fortress": "ff", "space": "ow",
                  "show": "ps"}
TEXTURED_STANDINS.update({name: tuple(f"{WORLD_TEXTURES[look]}{piece}.bmp" for piece in ("ground", "block", "post"))
                          for name, _, _, look in STANDIN_BANKS if name in ARENAS})
# Props the arenas place, by node: the rival's box, the robot's feet and socket, the pirates' lake,
# the bonus lava, and the exit and restart posts every level may place.
NODE_PICTURES = {"rivalbox": "rivalbox.bmp", "rivalboxlid": "cablock.bmp", "owbfoot": "owsteel.bmp", "owbsocket": "owsteel.bmp",
                 "pcxwater": "pcwater.bmp", "exitpost": "goldpost.bmp", "restpost": "goldpost.bmp",
                 **{f"lava{i:02d}": "lava.bmp" for i in range(13)}}

def course_picture(node):
    # A course piece wears the picture of its colour (the shapes' first corner has the plain colour).
    c = node["shape"][3][0]
    return "tvpaint%d.bmp" % min(range(len(PALETTE)), key=lambda i: sum((a - b) ** 2 for a, b in zip(PALETTE[i], c)))

def painted(bank, models):
    def paint(n, course):
        if n["shape"] and not n["tex"]:
            n["tex"] = course_picture(n) if course else NODE_PICTURES.get(n["name"])
        for k in n["kids"]: paint(k, False)
    for m in models:
        paint(m["root"], bank == "TREVAIN" and m["file"].startswith("tv"))
    return models

# ---- a picture of its colour for every other piece without one ----
# Lit meshes show their texture and carry no corner colours, and the software modes draw only meshes
# with a 64-wide picture: every piece still bare wears a picture of its colour (its shape's first
# corner, to a sixteenth), from the generic bank that every level loads. A lit piece's picture is in
# its colour in both modes; an unlit one keeps its corner colours in the Direct3D mode (a white
# picture) and shows its colour in the software modes. The front end's and the fade's models stay
# as they are. The pictures are written into the generic bank's block of demo.tex.
PAINT_SKIP = {"SYSTEM", "TITLE"}
PAINTS = {}  # picture name -> (colour as rrggbb, unlit)
TEX_MANIFEST = os.path.join(HERE, "..", "textures", "demo.tex")
PAINT_BEGIN, PAINT_END = "# -- the pieces' colours, written by gen_banks.py --\n", "# -- end of the pieces' colours --\n"

def paint_picture(node):
    q = [min(15, max(0, round(v * 15))) for v in node["shape"][3][0]]
    unlit = bool(node["flags"] & UNLIT)
    name = ("pu" if unlit else "pt") + "".join("%x" % v for v in q) + ".bmp"
    PAINTS[name] = ("".join("%02x" % (v * 17) for v in q), unlit)
    return name

def colour_painted(bank, models):
    def paint(n):
        if n["shape"] and not n["tex"]: n["tex"] = paint_picture(n)
        for k in n["kids"]: paint(k)
    if bank not in PAINT_SKIP:
        for m in models: paint(m["root"])
    return models

def write_paints():
    def shade(c): return "".join("%02x" % int(int(c[i:i + 2], 16) * 0.85) for i in (0, 2, 4))
    lines = []
    for name in sorted(PAINTS):
        c, unlit = PAINTS[name]
        look = f"gen:check:64x64:{c}:{shade(c)}"
        lines.append(f"tex {name:<13} " + (f"gen:solid:8x8:ffffff:ffffff pal4 sw {look}" if unlit else f"{look} pal4") + "\n")
    with open(TEX_MANIFEST) as f: text = f.read()
    head, rest = text.split(PAINT_BEGIN)
    tail = rest.split(PAINT_END)[1]
    with open(TEX_MANIFEST, "w") as f: f.write(head + PAINT_BEGIN + "".join(lines) + PAINT_END + tail)

def bank_standin(prefix, look):
    floor, block, post = WORLD_LOOKS[look]
    return [single(f"{prefix}floor.ndo", box(4, 1, 4, floor)), single(f"{prefix}block.ndo", box(2, 2, 2, block)),
            single(f"{prefix}post.ndo", cylinder(0.5, 3, post))]

# ---- the world levels' own pieces: steps and a prop in their world's shapes, and their creatures ----

# Each world's step (the platforms a level climbs by) and prop (what stands about its floors).
def world_level_pieces(prefix, look):
    floor, block, post = WORLD_LOOKS[look]
    shapes = {
        "atlantis": (cylinder(2, 0.5, block, seg=10), sphere(1.2, post)),               # coral pads, pearls
        "carnival": (box(4, 0.5, 2, block), star(2, floor)),                           # striped boards, stars
        "pirates": (box(4, 0.4, 2, block), cylinder(0.9, 2.2, block)),                 # planks, barrels
        "prehist": (cylinder(2, 0.6, post, seg=7), wedge(2.5, 2, 2.5, block)),         # stone discs, rocks
        "fortress": (box(3, 0.6, 3, block), box(1.2, 5, 1.2, post)),                   # slabs, towers
        "space": (cylinder(1.8, 0.4, post, seg=6), sphere(1.0, block, seg=6, rings=4)),  # pads, moons
        "show": (box(3, 0.5, 3, block), star(2, floor)),
    }
    step, prop = shapes[look]
    # Lit pieces show their texture, not their vertex colours: each world's surfaces are pictures of
    # its own texture bank.
    tex = WORLD_TEXTURES[look]
    return [single(f"{prefix}floor.ndo", box(4, 1, 4, floor), tex=f"{tex}floor.bmp"),
            single(f"{prefix}step.ndo", step, tex=f"{tex}step.bmp"), single(f"{prefix}prop.ndo", prop, tex=f"{tex}prop.bmp")]


# The worlds' creatures, modelled at the size their types scale them down from, with sixteen
# animations sixty frames long, so the frames their cues fire on are all there.
def beast(file, scale, body, kids):
    k = 1.0 / scale
    parts = [N(n, shape(k), t=tuple(c * k for c in at)) for n, shape, at in kids]
    return M(file, N(file.split(".")[0], body(k), kids=parts), sixteen(step=60))

def world_creatures():
    eye = lambda k: sphere(3 * k, (0.95, 0.95, 0.9), seg=6, rings=4)
    cannon = [m for m in course_creatures() if m["file"] == "cannon.ndo"]
    return {m["file"]: m for m in cannon + [carnival_boss()] + [
        # A walking bomb with its fuse.
        beast("duskotex.ndo", 0.065, lambda k: sphere(14 * k, (0.2, 0.2, 0.25)),
              [("duskfuse", lambda k: cylinder(2 * k, 8 * k, (0.9, 0.6, 0.2)), (0, 12, 0)), ("duskeye", eye, (0, 4, 13))]),
        # A floating robe.
        beast("robes.ndo", 0.05, lambda k: wedge(26 * k, 34 * k, 20 * k, (0.45, 0.2, 0.55)),
              [("robehood", lambda k: sphere(8 * k, (0.3, 0.1, 0.4)), (0, 34, -6))]),
        # A juggler round the ball it keeps at its heart.
        beast("fumble.ndo", 0.05, lambda k: box(22 * k, 28 * k, 18 * k, (0.95, 0.6, 0.2)),
              [("ballheart", lambda k: sphere(6 * k, (0.9, 0.2, 0.2)), (0, 16, 8)), ("fumbeye", eye, (0, 22, 9))]),
        # A floating fire-breather.
        beast("opec.ndo", 0.075, lambda k: sphere(14 * k, (0.7, 0.35, 0.15)),
              [("opecjaw", lambda k: wedge(12 * k, 8 * k, 12 * k, (0.9, 0.5, 0.2)), (0, -4, 12)), ("opeceye", eye, (0, 6, 12))]),
        # A crab-handed walker that the ball knocks over.
        beast("cymon.ndo", 0.065, lambda k: box(24 * k, 30 * k, 18 * k, (0.2, 0.6, 0.6)),
              [("CyHandR", lambda k: sphere(6 * k, (0.9, 0.4, 0.3)), (16, 14, 6)), ("cymeye", eye, (0, 24, 9))]),
        # A gem carrier that hops about.
        beast("reggie.ndo", 0.07, lambda k: sphere(12 * k, (0.4, 0.8, 0.3)),
              [("regeye", eye, (0, 6, 11))]),
        # A peeping shell.
        beast("malcom.ndo", 0.065, lambda k: cylinder(12 * k, 14 * k, (0.7, 0.7, 0.8)),
              [("malcap", lambda k: sphere(10 * k, (0.5, 0.3, 0.7)), (0, 14, 0))]),
        # A leaper, a bat and a frog: the small creatures about the floors.
        beast("chopstik.ndo", 0.08, lambda k: box(8 * k, 24 * k, 8 * k, (0.8, 0.7, 0.4)),
              [("chopeye", eye, (0, 18, 4))]),
        beast("bat.ndo", 0.05, lambda k: sphere(8 * k, (0.25, 0.2, 0.3)),
              [("batwing", lambda k: box(36 * k, 2 * k, 10 * k, (0.35, 0.3, 0.4)), (0, 2, 0))]),
        beast("frog.ndo", 0.1, lambda k: sphere(9 * k, (0.3, 0.7, 0.2)),
              [("frogeye", eye, (0, 8, 6))]),
    ]}

# The world levels' banks carry the creatures their levels place (the level generator's table).
def world_level_creatures():
    sys.dont_write_bytecode = True  # no cache folder left among the level sources
    sys.path.insert(0, os.path.join(HERE, "..", "levels"))
    import gen_levels as levels
    placed = {}
    for name, _, prefix, _, _, _, types in levels.WORLD_LEVELS:
        if prefix: placed[name] = list(dict.fromkeys(levels.CREATURE_MODELS[t] for t in types))
    return placed

WORLD_LEVEL_CREATURES = world_level_creatures()

# The fear and space bonus levels are written by hand, out of the generator's table, on their
# world's floor, step and prop pieces; they place no creatures.
WORLD_LEVEL_CREATURES.update({"FORTRESS_BONUS": [], "OOTW_BONUS": []})

def world_level_bank(name, prefix, look):
    made = world_creatures()
    return world_level_pieces(prefix, look) + [made[f] for f in WORLD_LEVEL_CREATURES[name]]

# ---- the glTF writer ----

class Gltf:
    def __init__(self):
        self.bin = bytearray()
        self.j = {"asset": {"version": "2.0", "generator": "gen_banks.py"}, "scene": 0, "scenes": [{"nodes": []}], "nodes": [],
                  "meshes": [], "materials": [], "accessors": [], "bufferViews": [], "buffers": [], "animations": [{"channels": [], "samplers": []}]}
        self.mats = {}
        self.side_nodes = {}

    def acc(self, values, kind, ctype=5126):
        fmt = {5126: "f", 5123: "H"}[ctype]
        while len(self.bin) % 4: self.bin.append(0)
        start = len(self.bin)
        flat = [v for e in values for v in (e if isinstance(e, (list, tuple)) else [e])]
        self.bin += struct.pack("<%d%s" % (len(flat), fmt), *flat)
        self.j["bufferViews"].append({"buffer": 0, "byteOffset": start, "byteLength": len(self.bin) - start})
        a = {"bufferView": len(self.j["bufferViews"]) - 1, "componentType": ctype, "count": len(values), "type": kind}
        if kind == "VEC3" and ctype == 5126:
            a["min"] = [min(v[i] for v in values) for i in range(3)]
            a["max"] = [max(v[i] for v in values) for i in range(3)]
        self.j["accessors"].append(a)
        return len(self.j["accessors"]) - 1

    def material(self, tex):
        if tex not in self.mats:
            self.j["materials"].append({"name": tex} if tex else {"name": ""})
            self.mats[tex] = len(self.j["materials"]) - 1
        return self.mats[tex]

    def node(self, n):
        idx = len(self.j["nodes"])
        g = {"name": n["name"]}
        self.j["nodes"].append(g)
        if any(n["t"]): g["translation"] = [float(v) for v in n["t"]]
        if n["shape"]:
            p, nr, uv, c, ix = n["shape"]
            prim = {"attributes": {"POSITION": self.acc(p, "VEC3"), "NORMAL": self.acc(nr, "VEC3"), "TEXCOORD_0": self.acc(uv, "VEC2"),
                                   "COLOR_0": self.acc(c, "VEC3")}, "indices": self.acc(ix, "SCALAR", 5123), "mode": 4}
            if n["tex"]: prim["material"] = self.material(n["tex"])
            self.j["meshes"].append({"primitives": [prim]})
            g["mesh"] = len(self.j["meshes"]) - 1
        for path, keys in n["keys"].items():
            an = self.j["animations"][0]
            an["samplers"].append({"input": self.acc([f / FPS for f, _ in keys], "SCALAR"),
                                   "output": self.acc([v for _, v in keys], "VEC4" if path == "rotation" else "VEC3"), "interpolation": "LINEAR"})
            an["channels"].append({"sampler": len(an["samplers"]) - 1, "target": {"node": idx, "path": path}})
        extra = {}
        if n["flags"] != SMOOTH: extra["flags"] = n["flags"]
        if n["alpha"] != 255: extra["alpha"] = n["alpha"]
        if n["sprite"]: extra["sprites"] = [n["sprite"]]
        if extra: self.side_nodes[str(idx)] = extra
        kids = [self.node(k) for k in n["kids"]]
        if kids: g["children"] = kids
        return idx

    def finish(self):
        if not self.j["animations"][0]["channels"]: del self.j["animations"]
        if not self.j["materials"]: del self.j["materials"]
        self.j["buffers"] = [{"byteLength": len(self.bin), "uri": "data:application/octet-stream;base64," + base64.b64encode(bytes(self.bin)).decode()}]
        return self.j

# The carnival gallery's toys: its cannon fires the carnival's creatures now and then (the bugle,
# the springy one and the thief), shown at the hand's scale as the shots that carry them.
def gallery_toys():
    k = 1.0 / 0.05
    bugle = N("bugle", cylinder(6 * k, 20 * k, (0.95, 0.75, 0.2)),
              kids=[N("buglebell", cylinder(12 * k, 6 * k, (0.95, 0.85, 0.4)), t=(0, 20 * k, 0))])
    dennis = N("dennis", box(36 * k, 16 * k, 36 * k, (0.3, 0.5, 0.9)),
               kids=[N("dentop", cylinder(14 * k, 4 * k, (0.95, 0.85, 0.3)), t=(0, 8 * k, 0))])
    chuck = N("chuck", box(20 * k, 26 * k, 16 * k, (0.6, 0.2, 0.7)),
              kids=[N("chuckhead", sphere(9 * k, (0.8, 0.6, 0.5)), t=(0, 20 * k, 0))])
    return [M("bugle.ndo", bugle, sixteen()), M("dennis.ndo", dennis, sixteen()), M("chuck.ndo", chuck, sixteen())]

LEVEL_EXTRAS = {"CARNIVAL_BONUS": gallery_toys}

def write_bank(name, bank_id, models):
    models = colour_painted(name, painted(name, models))
    g = Gltf()
    side = {"bank": name, "id": bank_id, "gltf": name + ".gltf", "models": []}
    for m in models:
        root = g.node(m["root"])
        g.j["scenes"][0]["nodes"].append(root)
        entry = {"file": m["file"], "root": root}
        if m["anims"]: entry["anims"] = [list(a) for a in m["anims"]]
        side["models"].append(entry)
    side["nodes"] = g.side_nodes
    with open(os.path.join(HERE, name + ".gltf"), "w") as f:
        json.dump(g.finish(), f, separators=(",", ":"))
    with open(os.path.join(HERE, name + ".bank.json"), "w") as f:
        json.dump(side, f, indent=1)
    count = lambda n: 1 + sum(count(k) for k in n["kids"])
    print("%-16s id %2d: %2d objects, %2d nodes" % (name, bank_id, len(models), sum(count(m["root"]) for m in models)))

if __name__ == "__main__":
    write_bank("SYSTEM", 0, bank_system())
    write_bank("GENERIC", 1, bank_generic())
    write_bank("TITLE", 70, bank_title())
    write_bank("TREVAIN", 11, bank_trevain())
    write_bank("KELBAROSK", 19, bank_kelbarosk())
    write_bank("PIMARDULE", 46, bank_pimardule())
    write_bank("CARNIVAL_ZINTARO", 21, bank_zintaro())
    write_bank("WEXILLOMAR", 64, bank_wexillomar())
    write_bank("PREHIST_BONUS", 54, bank_bonus())
    for name, bank_id, prefix, look in STANDIN_BANKS:
        # The first fly-through loads its own bank in the generic one's place: it carries the hand,
        # the balls and the standard models too.
        extra = bank_generic() if name == "FLYTHRU" else BOSS_CASTS[name]() if name in BOSS_CASTS else []
        if name in CUTSCENES: extra = CUTSCENES[name]()
        if name == "HUB8": extra = flythrough_carrier()
        if name in STANDIN_POOLS: extra = STANDIN_POOLS[name]()
        if name in LEVEL_EXTRAS: extra = extra + LEVEL_EXTRAS[name]()
        if name in RIVAL_SCENES: extra = extra + RIVAL_SCENES[name]()
        pieces = bank_standin(prefix, look)
        if name in TEXTURED_STANDINS: pieces = textured(pieces, TEXTURED_STANDINS[name]) + STANDIN_PATCHES.get(name, lambda: [])()
        if name in WORLD_LEVEL_CREATURES: pieces, extra = [], world_level_bank(name, prefix, look) + extra
        write_bank(name, bank_id, pieces + extra)
    write_paints()
