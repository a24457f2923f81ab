#!/usr/bin/env python3
"""Takes the fuzz seeds from the demo install: each harness gets the files of its format, with
the leading selector byte where the harness reads one."""
import pathlib
import shutil
import struct
import sys


def main(demo, source, out):
    demo, source, out = pathlib.Path(demo), pathlib.Path(source), pathlib.Path(out)
    shutil.rmtree(out, ignore_errors=True)
    count = {}

    def put(harness, data, prefix=None):
        d = out / harness
        d.mkdir(parents=True, exist_ok=True)
        n = count.get(harness, 0)
        count[harness] = n + 1
        (d / f"seed{n:03d}").write_bytes((bytes([prefix]) if prefix is not None else b"") + data)

    tex = demo / "data/textures"
    for f in sorted(demo.glob("data/Levels/*.lev")):
        put("level", f.read_bytes())
    for f in sorted(tex.glob("*.fla")):
        put("texbank", f.read_bytes(), 0)
        put("texbank", f.read_bytes(), 2)  # alpha textures off
        put("fla2", f.read_bytes())
    for f in sorted(tex.glob("*.fla.sw")):
        put("texbank", f.read_bytes(), 1)
        put("fla2", f.read_bytes())
    for f in sorted(tex.glob("*.bmp")):
        for fmt in (3, 4, 6, 7):  # 4-bit, 8-bit, 565 and RGB
            put("bmp", f.read_bytes(), fmt)
    for f in sorted(tex.glob("*.bmp")) + sorted(tex.glob("*.sw.bmp")):
        if f.stat().st_size < 400000:
            put("pictures", f.read_bytes(), 0)
            put("pictures", f.read_bytes(), 3)  # the software palette picture
    glyphs = sorted(p.name for p in (demo / "data/fonts/FixedSys").iterdir())
    for i, name in enumerate(glyphs[:256]):
        if i % 7 == 0:
            put("fonts", (demo / "data/fonts/FixedSys" / name).read_bytes(), i)
    for f in sorted(demo.glob("data/sound/*.sfx")):
        put("sfxlib", f.read_bytes())
    sizes = [168, 48, 0, 32]  # save game, high scores, (times: any), checksums
    for which, size in enumerate(sizes):
        if size:
            put("savefiles", bytes(range(1, size + 1)), which)
    cfg = demo / "Brisko.cfg"
    if cfg.exists():
        put("config", cfg.read_bytes())
    words = [12, 0x8000, 40, 0x0200, 90, 0, 0xFFFF]
    put("demo", struct.pack(">I", 2 * len(words)) + struct.pack(f">{len(words)}H", *words))
    for f in sorted(demo.glob("data/records/*.moo")):
        put("demo", f.read_bytes())
    for f in sorted(demo.glob("data/objects/*.O")):
        put("bankmodule", f.read_bytes())
    for f in sorted(demo.glob("music/track0[2-3].*")):
        put("music", f.read_bytes(), 0)
    for f in sorted(source.glob("assets/levels/*.txt")):
        put("levtext", f.read_bytes())


if __name__ == "__main__":
    main(*sys.argv[1:4])
