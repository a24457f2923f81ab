#!/usr/bin/env python3
"""Writes the stand-in level sources of the demo world: for every level still to be built a floor
of its own bank's pieces, a block and a post on it, the hand, ball and camera starts and its world's
sky and light. Levels with a source of their own (the hub's eight parts HUB1 to HUB8, ATLANTIS_LEVEL1, TREVAIN, CAVE, PREHIST_BONUS, WAYROOM, ATLANTIS_BONUS,
CARNIVAL_BONUS, PIRATES_BONUS and the boss arenas ATLANTIS_BOSS, CARNIVAL_BOSS, PIRATES_BOSS, PREHIST_BOSS, FORTRESS_BOSS, OOTW_BOSS1,
OOTW_BOSS3, the fly-throughs FLYTHRU and FLYTHRU2, and the cut-scenes INTRO and OUTRO) are not in the list and never rewritten.
Run it again after changing the list: python3 assets/levels/gen_levels.py"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# Each world's fog (sky) and ambient colour.
SKIES = {
    "hub": ((150, 200, 240), (90, 100, 90)), "atlantis": ((40, 110, 150), (70, 90, 110)),
    "carnival": ((60, 30, 90), (100, 80, 80)), "pirates": ((30, 40, 80), (90, 80, 70)),
    "prehist": ((200, 170, 120), (100, 90, 70)), "fortress": ((40, 30, 50), (70, 60, 80)),
    "space": ((10, 10, 30), (60, 60, 90)), "show": ((120, 90, 40), (100, 90, 80)),
}

# (level file, world look, model prefix of the bank whose pieces it is built from)
LEVELS = [
    ("ATLANTIS_LEVEL2", "atlantis", "at2"), ("ATLANTIS_LEVEL3A", "atlantis", "at3"),
    ("CARNIVAL_LEVEL1", "carnival", "ca1"), ("CARNIVAL_ZINTARO", "carnival", None), ("CARNIVAL_LEVEL3A", "carnival", "ca3"),
    ("PIRATES_LEVEL1", "pirates", "pc1"), ("PIRATES_ZINTARO", "pirates", "pc2"), ("PIRATES_LEVEL3B", "pirates", "pc3"),
    ("PREHIST_LEVEL1A", "prehist", "pr1"), ("PREHIST_ZINTARO", "prehist", "pr2"), ("PREHIST_LEVEL3B", "prehist", "pr3"),
    ("FORTRESS_LEVEL1A", "fortress", "ff1"), ("FORTRESS_ZINTARO", "fortress", "ff2"), ("FORTRESS_LEVEL3B", "fortress", "ff3"),
    ("FORTRESS_BONUS", "fortress", "ffx"),
    ("OOTW_ZINTARO", "space", "ow1"), ("OOTW_LEVEL2B", "space", "ow2"), ("OOTW_LEVEL3", "space", "ow3"),
    ("TWEEN", "space", "tw"), ("OOTW_BONUS", "space", "owx"),
    ("PRESENT", "show", "ps"),
]

# The two levels whose own banks were modelled first build their floors from those banks' pieces.
OWN_PIECES = {
    "CARNIVAL_ZINTARO": ("czcrate1.ndo", "czbarrel2.ndo", "czpost3.ndo", (200, 10, 200), (30, 30, 30)),
}

# What a stand-in level holds beyond its floor (the first hub part's singing creature moved into
# HUB1's own source).
EXTRAS = {}

def source(name, look, prefix):
    (fr, fg, fb), (ar, ag, ab) = SKIES[look]
    if prefix:
        floor, block, post, fscale, pscale = f"{prefix}floor.ndo", f"{prefix}block.ndo", f"{prefix}post.ndo", (100, 10, 100), (30, 30, 30)
    else:
        floor, block, post, fscale, pscale = OWN_PIECES[name]
    v = lambda t: ",".join(str(x) for x in t)
    return f"""# {name}: a stand-in floor with a block and a post on it, in the {look} world's colours.
LEVEL name={name}
HAND_START pos=0,20,-150
BALL_START mode=0 pos=0,60,0
CAMERA_START pos=0,160,-420 pitch=0.3 yaw=0
GRAVITY gravity=1.2
FOG enable=1 r={fr} g={fg} b={fb} start=600 distance=3000
AMBIENT r={ar} g={ag} b={ab}
LIGHT r=200 g=190 b=170 yaw=0.6 pitch=0.8

LANDSCAPE_ACTOR model={floor} pos=0,0,0
ACTOR_SCALE scale={v(fscale)}
LANDSCAPE_ACTOR model={block} pos=-120,5,120
ACTOR_SCALE scale={v(pscale)}
LANDSCAPE_ACTOR model={post} pos=120,5,120
ACTOR_SCALE scale={v(pscale)}
{EXTRAS.get(name, "")}END
"""

if __name__ == "__main__":
    for name, look, prefix in LEVELS:
        with open(os.path.join(HERE, name + ".txt"), "w") as f:
            f.write(source(name, look, prefix))
    print(f"{len(LEVELS)} level sources")
