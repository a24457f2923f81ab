#!/usr/bin/env python3
"""Writes the generated level sources of the demo world from one table, WORLD_LEVELS: each world
level gets a floor, a climb of steps to a landing with its exit post, raised platforms and props in
its world's shapes, its world's sky and light, its creatures, and gems to its stated total.
Levels with a source of their own (the hub's eight parts HUB1 to HUB8, ATLANTIS_LEVEL1, TREVAIN, CAVE, PREHIST_BONUS, WAYROOM, ATLANTIS_BONUS,
CARNIVAL_BONUS, PIRATES_BONUS, FORTRESS_BONUS, OOTW_BONUS and the boss arenas ATLANTIS_BOSS, CARNIVAL_BOSS, PIRATES_BOSS, PREHIST_BOSS, FORTRESS_BOSS, OOTW_BOSS1,
OOTW_BOSS3, the fly-throughs FLYTHRU and FLYTHRU2, the cut-scenes INTRO and OUTRO, and the between-bosses level TWEEN) are not in the
table and never rewritten.
Run it again after changing a table: python3 assets/levels/gen_levels.py
(assets/banks/gen_banks.py reads WORLD_LEVELS and CREATURE_MODELS for the creatures each level's bank carries.)"""
import os, random

HERE = os.path.dirname(os.path.abspath(__file__))

# Each world's fog (sky) and ambient colour.
SKIES = {
    "hub": ((150, 200, 240), (90, 100, 90)), "atlantis": ((40, 110, 150), (70, 90, 110)),
    "carnival": ((60, 30, 90), (100, 80, 80)), "pirates": ((30, 40, 80), (90, 80, 70)),
    "prehist": ((200, 170, 120), (100, 90, 70)), "fortress": ((40, 30, 50), (70, 60, 80)),
    "space": ((10, 10, 30), (60, 60, 90)), "show": ((120, 90, 40), (100, 90, 80)),
}

def v(t):
    return ",".join(str(x) for x in t)

def header(name, look):
    (fr, fg, fb), (ar, ag, ab) = SKIES[look]
    return f"""LEVEL name={name}
HAND_START pos=0,20,-150
BALL_START mode=0 pos=0,60,0
CAMERA_START pos=0,160,-420 pitch=0.3 yaw=0
GRAVITY gravity=1.2
FOG enable=1 r={fr} g={fg} b={fb} start=600 distance=3000
AMBIENT r={ar} g={ag} b={ab}
LIGHT r=200 g=190 b=170 yaw=0.6 pitch=0.8
"""

# ---- the world levels ----

# How a level is left (the game's transition codes): a world's first, second and third levels go
# on to the next level of the world (the third to its boss) by the end-of-level screen; the
# bonus levels go back to the hub; the presentation is left by the front end and has no exit.
LEVEL_DONE, RETURN_TO_HUB, NO_EXIT = 1, 13, 0

# The creature types placed in the world levels, by the model their type loads.
CREATURE_MODELS = {8: "cannon.ndo", 9: "duskotex.ndo", 15: "reggie.ndo", 18: "robes.ndo", 19: "fumble.ndo",
                   25: "opec.ndo", 26: "cymon.ndo", 33: "kloset.ndo", 45: "malcom.ndo", 50: "chopstik.ndo",
                   53: "bat.ndo", 54: "frog.ndo"}
# Types that carry a gem: each one placed counts toward the level's gem total.
GEM_CARRIERS = {15}

# (level file, world look, bank prefix, gem total, exit code, layout seed, creature types)
WORLD_LEVELS = [
    ("ATLANTIS_LEVEL2", "atlantis", "at2", 20, LEVEL_DONE, 11, [26, 54]),
    ("ATLANTIS_LEVEL3A", "atlantis", "at3", 25, LEVEL_DONE, 12, [26, 15]),
    ("CARNIVAL_LEVEL1", "carnival", "ca1", 20, LEVEL_DONE, 15, [19, 53]),
    ("CARNIVAL_ZINTARO", "carnival", None, 20, LEVEL_DONE, 16, []),
    ("CARNIVAL_LEVEL3A", "carnival", "ca3", 25, LEVEL_DONE, 17, [33, 19]),
    ("PIRATES_LEVEL1", "pirates", "pc1", 20, LEVEL_DONE, 20, [8, 53]),
    ("PIRATES_ZINTARO", "pirates", "pc2", 20, LEVEL_DONE, 21, [8, 15]),
    ("PIRATES_LEVEL3B", "pirates", "pc3", 25, LEVEL_DONE, 22, [53]),
    ("PREHIST_LEVEL1A", "prehist", "pr1", 20, LEVEL_DONE, 25, [25, 50]),
    ("PREHIST_ZINTARO", "prehist", "pr2", 20, LEVEL_DONE, 26, [50]),
    ("PREHIST_LEVEL3B", "prehist", "pr3", 25, LEVEL_DONE, 27, [25, 54]),
    ("FORTRESS_LEVEL1A", "fortress", "ff1", 20, LEVEL_DONE, 30, [9, 18]),
    ("FORTRESS_ZINTARO", "fortress", "ff2", 20, LEVEL_DONE, 31, [18, 53]),
    ("FORTRESS_LEVEL3B", "fortress", "ff3", 25, LEVEL_DONE, 32, [9, 18]),
    ("OOTW_ZINTARO", "space", "ow1", 20, LEVEL_DONE, 35, [45, 54]),
    ("OOTW_LEVEL2B", "space", "ow2", 20, LEVEL_DONE, 36, [45]),
    ("OOTW_LEVEL3", "space", "ow3", 25, LEVEL_DONE, 37, [50, 45]),
    ("PRESENT", "show", "ps", 0, NO_EXIT, 43, []),
]

# The sky each world's levels draw behind the fog: a picture of the world's texture bank.
WORLD_SKIES = {"atlantis": "atsky.bmp", "carnival": "casky.bmp", "pirates": "pcsky.bmp", "prehist": "prsky.bmp",
               "fortress": "ffsky.bmp", "space": "owsky.bmp", "show": "present.bmp"}

# A world's step and prop pieces: their height at scale 1 and whether the shape is centred on its
# origin (boxes, spheres) or stands on it (cylinders, wedges); a star stands upright on its centre.
PIECE_SHAPES = {
    "atlantis": ((0.5, False), (2.4, True)), "carnival": ((0.5, True), (4.0, True)),
    "pirates": ((0.4, True), (2.2, False)), "prehist": ((0.6, False), (2.0, False)),
    "fortress": ((0.6, True), (5.0, True)), "space": ((0.4, False), (2.0, True)), "show": ((0.5, True), (4.0, True)),
}

# The carnival's second level is built from its own modelled bank: crates for its floors and
# steps, barrels for its props (each 2 x 2 x 2 about its centre).
OWN_PIECES = {"CARNIVAL_ZINTARO": dict(floor="czcrate1.ndo", floor_scale=(300, 5, 300), step="czcrate2.ndo",
                                       prop="czbarrel2.ndo", step_shape=(2.0, True), prop_shape=(2.0, True))}

FLOOR_TOP = 5  # the main floor's top: the floor piece is 1 high about its centre, scaled by 10
FLOOR_EDGE = 300  # the main floor is 600 x 600 about the origin, the start well inside its near edge

def layout(name, look, prefix, gems, exit_code, seed, creatures):
    """The level's records below its header: floors, steps, platforms, props, exit, creatures, gems."""
    rnd = random.Random(seed)
    own = OWN_PIECES.get(name)
    if own:
        floor, fscale, step, prop = own["floor"], own["floor_scale"], own["step"], own["prop"]
        (sh, scentred), (ph, pcentred) = own["step_shape"], own["prop_shape"]
        floor_unit = (2, 2, 2)
    else:
        floor, fscale, step, prop = f"{prefix}floor.ndo", (150, 10, 150), f"{prefix}step.ndo", f"{prefix}prop.ndo"
        (sh, scentred), (ph, pcentred) = PIECE_SHAPES[look]
        floor_unit = (4, 1, 4)
    out, gem_spots = [], []

    def slab(model, x, top, z, w, d, unit=floor_unit):
        # A floor piece from the ground up to the given top, w by d.
        out.append(f"LANDSCAPE_ACTOR model={model} pos={x},{top / 2:g},{z}")
        out.append(f"ACTOR_SCALE scale={w / unit[0]:g},{top / unit[1]:g},{d / unit[2]:g}")

    out.append("# The main floor, the start at its near side.")
    out.append(f"LANDSCAPE_ACTOR model={floor} pos=0,0,0")
    out.append(f"ACTOR_SCALE scale={v(fscale)}")
    # A climb of steps from the far edge up to the landing that holds the exit.
    steps = 4 + seed % 3
    rise = 10 + seed % 4
    out.append(f"# {steps} steps up from the far edge, {rise} each, to the landing with the exit.")
    z, x, top = FLOOR_EDGE, 0, FLOOR_TOP
    for i in range(steps):
        top += rise
        x = max(-120, min(120, x + rnd.choice((-40, -20, 0, 20, 40))))
        slab(floor, x, top, z + 20, 120, 40)
        gem_spots.append(("steps", x, top + 12, z + 20))
        z += 40
    top += rise
    landing = (x, top, z + 80)
    slab(floor, x, top, z + 80, 200, 160)
    # Raised platforms of the world's step pieces on the main floor, a gem ring on each.
    count = 2 + seed % 2
    scale = 24
    out.append(f"# {count} raised platforms of the world's steps on the main floor.")
    for i in range(count):
        px = (-130 if i % 2 == 0 else 130) + rnd.randint(-20, 20)
        pz = -40 + 100 * (i // 2) + rnd.randint(-20, 20)
        h = sh * scale
        py = FLOOR_TOP + (h / 2 if scentred else 0)
        out.append(f"LANDSCAPE_ACTOR model={step} pos={px},{py:g},{pz}")
        out.append(f"ACTOR_SCALE scale={scale},{scale},{scale}")
        gem_spots.append((f"platform{i}", px, FLOOR_TOP + h + 12, pz))
    # Props in the world's shape along the sides of the main floor.
    out.append("# The world's props along the sides.")
    pscale = 16
    for i, pz in enumerate((-240, -80, 80, 240)):
        side = -260 if i % 2 == 0 else 260
        h = ph * pscale
        py = FLOOR_TOP + (h / 2 if pcentred else 0)
        out.append(f"LANDSCAPE_ACTOR model={prop} pos={side},{py:g},{pz + rnd.randint(-15, 15)}")
        out.append(f"ACTOR_SCALE scale={pscale},{pscale},{pscale}")
    if look in WORLD_SKIES:
        out.append("# The world's sky behind the fog.")
        out.append(f"BACKDROP texture={WORLD_SKIES[look]} repeats=4 voffset=0 scalex=1024 scaley=1024")
    if exit_code != NO_EXIT:
        lx, ly, lz = landing
        out.append("# The exit post on the landing: the hand bringing the ball to it ends the level.")
        out.append("PLATFORM model=exitpost.ndo")
        out.append(f"POSITION pos={lx},{ly},{lz + 40}")
        out.append(f"LEVEL_EXIT code={exit_code} visible=1")
    # Creatures about the main floor, each on a small round of its own.
    carriers = 0
    for i, t in enumerate(creatures):
        cx, cz = (-80 if i % 2 == 0 else 80), 60 + 50 * i
        out.append(f"# A creature of type {t} ({CREATURE_MODELS[t]}) on its round.")
        out.append(f"ENEMY type={t} param={i + 1} pos={cx},30,{cz} value=0")
        if t == 8:
            # The cannon turns to face the hand and fires every 40 ticks.
            out.append("NORMAL kind=8 duration=0 operand=0 value=0 min=0 max=0 flags=64 cond=20")
            out.append("CONDITIONAL kind=6 duration=0 operand=0 value=0 min=40 max=0 flags=2048 cond=9")
        else:
            out.append(f"ENEMY_BOX corner={cx - 60},0,{cz - 60} size=120,80,120")
            out.append("ENEMY_FLAG")
            out.append(f"NORMAL kind=13 duration=0 point={cx},25,{cz} value=30 min=0 max=0 flags=17 cond=20")
            if t == 9:
                # The bomb lights its fuse when the hand comes near, and blows up.
                out.append("CONDITIONAL kind=15 duration=0 operand=0 value=0 min=0 max=60 flags=0 cond=3")
                out.append("ATTACK kind=7 duration=0 operand=2 value=0 min=0 max=0 flags=0 cond=20")
                out.append("ATTACK kind=16 duration=0 operand=100 value=0 min=0 max=0 flags=0 cond=20")
        out.append("START_SCRIPT")
        carriers += t in GEM_CARRIERS
    # Gems: the total less what the creatures carry, spread over the floor row, the platforms, the
    # steps and the landing; an energy gem on the landing. One extra-life gem, which is not counted.
    placed = gems - carriers
    assert placed >= 0, name
    if placed:
        spots = [("row", 0, FLOOR_TOP + 11, -100 + 25 * i) for i in range(8)]
        for tag, sx, sy, sz in gem_spots:
            if tag.startswith("platform"):
                spots += [(tag, sx + dx, sy, sz + dz) for dx, dz in ((-15, 0), (15, 0), (0, -15), (0, 15))]
            else:
                spots.append((tag, sx, sy, sz))
        lx, ly, lz = landing
        spots += [("landing", lx + dx, ly + 14, lz - 30) for dx in (-50, -25, 25, 50)]
        while len(spots) < placed:
            k = len(spots)
            spots.append(("landing", lx - 60 + 20 * (k % 7), ly + 30, lz + 10 * (k % 3)))
        spots = spots[:placed]
        out.append(f"# {gems} gems in all" + (f", {carriers} of them carried by creatures" if carriers else "") + ".")
        groups = []
        for s in spots:
            if not groups or groups[-1][0] != s[0]: groups.append((s[0], []))
            groups[-1][1].append(s)
        for gid, (tag, members) in enumerate(groups, 1):
            out.append(f"GEM_GROUP id={gid} state=1")
            for j, (_, gx, gy, gz) in enumerate(members):
                kind = 1 if tag == "landing" and j == 0 else 0
                out.append(f"GEM pos={gx},{gy:g},{gz} kind={kind} floating={0 if tag == 'row' else 1}")
        out.append(f"GEM_GROUP id={len(groups) + 1} state=1")
        out.append(f"GEM pos={-landing[0] // 2},{FLOOR_TOP + 19},{-180} kind=2 floating=1")
    return "\n".join(out) + "\n"

def world_source(name, look, prefix, gems, exit_code, seed, creatures):
    where = {LEVEL_DONE: "leads on to the next level", RETURN_TO_HUB: "leads back to the hub", NO_EXIT: "none"}[exit_code]
    return f"""# {name}: the {look} world's floor, steps and platforms with {gems} gems; its exit {where}.
# Written by gen_levels.py from its table: change the table, not this file.
{header(name, look)}
{layout(name, look, prefix, gems, exit_code, seed, creatures)}END
"""

if __name__ == "__main__":
    for row in WORLD_LEVELS:
        with open(os.path.join(HERE, row[0] + ".txt"), "w") as f:
            f.write(world_source(*row))
    print(f"{len(WORLD_LEVELS)} level sources")
