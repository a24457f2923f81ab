#!/usr/bin/env python3
"""Draws the glyph pictures of the game's fonts from our own 5 x 7 pixel design and writes
them where the game loads them: data/fonts/<font>/<file> as 24-bit BMPs (magenta is clear)
and <file>.sw as 8-bit BMPs for the software modes (index 255 is clear)."""
import os
import struct
import sys

# 5 x 7 letter forms, '#' ink.
G = {
    '0': [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    '1': ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    '2': [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    '3': ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    '4': ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    '5': ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    '6': [".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."],
    '7': ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    '8': [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    '9': [".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."],
    'A': [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    'B': ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    'C': [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    'D': ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    'E': ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    'F': ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    'G': [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"],
    'H': ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    'I': [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    'J': ["..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."],
    'K': ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    'L': ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    'M': ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    'N': ["#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"],
    'O': [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    'P': ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    'Q': [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    'R': ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    'S': [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    'T': ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    'U': ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    'V': ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    'W': ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."],
    'X': ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    'Y': ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    'Z': ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    '!': ["#", "#", "#", "#", "#", ".", "#"],
    '¡': ["#", ".", "#", "#", "#", "#", "#"],
    ';': ["..", "..", ".#", "..", ".#", ".#", "#."],
    ':': ["#", "#", ".", ".", ".", "#", "#"][::1],
    '-': ["....", "....", "....", "####", "....", "....", "...."],
    '.': ["..", "..", "..", "..", "..", "##", "##"],
    '*': [".....", "#.#.#", ".###.", "#####", ".###.", "#.#.#", "....."],
    '/': ["....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."],
    ',': ["..", "..", "..", "..", ".#", ".#", "#."],
    '?': [".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."],
    '¿': ["..#..", ".....", "..#..", ".#...", "#....", "#...#", ".###."],
    '%': ["##..#", "##..#", "...#.", "..#..", ".#...", "#..##", "#..##"],
    '(': ["..#", ".#.", "#..", "#..", "#..", ".#.", "..#"],
    ')': ["#..", ".#.", "..#", "..#", "..#", ".#.", "#.."],
}
G[':'] = [".", "#", "#", ".", "#", "#", "."]

ACCENTS = {
    'um': [".#.#.", "....."],
    'circle': [".###.", ".#.#."],
    'ac': ["...#.", "..#.."],
    'ac2': [".#...", "..#.."],
    'hat': ["..#..", ".#.#."],
    'tilda': [".##.#", "#..#."],
}

# Pictures of keys and buttons, each row a string; sizes in font pixels.
PICTURES = {
    'key': [".#########.", "#.........#", "#.........#", "#.........#", "#.........#",
            "#.........#", ".#########."],
    'butt': ["..#####..", ".#.....#.", "#.......#", "#.......#", "#.......#", ".#.....#.", "..#####.."],
    'stick': ["..###..", "..###..", "...#...", "...#...", "...#...", ".#####.", "#######"],
    'Esc': [".###########.", "#.###.##..##.#"[:13], "#.#...#..#..#", "#.##..##.#..#",
            "#.#.....#.#.#", "#.###.##..###", ".###########."],
    'del': [".###########.", "#.##..###.#.#", "#.#.#.#...#.#", "#.#.#.##..#.#",
            "#.#.#.#...#.#", "#.##..###.###", ".###########."],
}
PICTURES['Esc-fre'] = PICTURES['Esc']
PICTURES['Del-fre'] = PICTURES['del']
PICTURES['Del-ita'] = PICTURES['del']

# The name-entry keys of the big font.
KEYS = {
    'OK': [".###.#..#", "#...##.#.", "#...###..", "#...##.#.", ".###.#..#"],
    'DEL': ["##..###.#..", "#.#.#...#..", "#.#.##..#..", "#.#.#...#..", "##..###.###"],
    'SPC': [".##.##..##", "#...#.##..", ".#..##.#..", "..#.#..#..", "##..#...##"],
}

PUNCT = {'!bang': '!', '!bang2': '¡', '!semi': ';', '!colon': ':', '!dash': '-',
         '!fullstop': '.', '!mult': '*', '!slash': '/', '!comma': ',', '!quest': '?',
         '!quest2': '¿', '!percent': '%', '!openbrace': '(', '!closebrace': ')', '!minus': '-'}

# Each font: its glyph files with their advance and y adjust, the size of a font pixel, the
# rows kept above the letter for accents and the clear rows around it.
FONTS = {
    'BriskoBig': dict(cell=4, top=14, height=56, spacing=4, outline=True, rows=[
        ("0.bmp", -26, -2), ("1.bmp", -36, 0), ("2.bmp", -26, 0), ("3.bmp", -26, 2), ("4.bmp", -26, 1),
        ("5.bmp", -26, 0), ("6.bmp", -26, -2), ("7.bmp", -26, 0), ("8.bmp", -26, 0), ("9.bmp", -26, 0),
        ("A.bmp", -28, -2), ("B.bmp", -28, -2), ("C.bmp", -28, 2), ("D.bmp", -26, -2), ("E.bmp", -34, 0),
        ("F.bmp", -32, 0), ("G.bmp", -26, 0), ("H.bmp", -30, -2), ("I.bmp", -28, -2), ("J.bmp", -26, 0),
        ("K.bmp", -26, 2), ("L.bmp", -28, 0), ("M.bmp", -26, -2), ("N.bmp", -28, 0), ("O.bmp", -26, 0),
        ("P.bmp", -28, 0), ("Q.bmp", -26, -2), ("R.bmp", -28, 0), ("S.bmp", -28, 0), ("T.bmp", -28, -2),
        ("U.bmp", -30, -2), ("V.bmp", -29, -10), ("W.bmp", -26, -2), ("X.bmp", -24, -4), ("Y.bmp", -28, 0),
        ("Z.bmp", -26, -2), ("!bang.bmp", -26, 0), ("!bang2.bmp", -26, 0), ("!semi.bmp", -29, 0),
        ("!colon.bmp", -34, -6), ("!dash.bmp", -13, 2), ("!fullstop.bmp", -13, 13), ("!mult.bmp", -34, 0),
        ("!slash.bmp", -36, -2), ("!comma.bmp", -13, 14), ("!quest.bmp", -13, 0), ("!quest2.bmp", -13, 0),
        ("OK.bmp", -13, 0), ("DEL.bmp", -13, 0), ("SPC.bmp", -13, 0), ("A-um.bmp", -29, -2),
        ("A-circle.bmp", -29, -2), ("A-ac.bmp", -29, -2), ("A-ac2.bmp", -12, -2), ("O-um.bmp", -26, -2),
        ("O-ac.bmp", -26, -2), ("O-ac2.bmp", -26, -2), ("U-um.bmp", -30, -2), ("U-ac.bmp", -30, -2),
        ("U-ac2.bmp", -30, -2), ("E-ac.bmp", -34, 0), ("E-ac2.bmp", -34, 0), ("E-hat.bmp", -34, 0),
        ("I-ac.bmp", -28, -1), ("I-ac2.bmp", -28, -1), ("N-tilda.bmp", -28, 0)]),
    'BriskoSmall': dict(cell=2, top=18, height=36, spacing=2, outline=False, rows=[
        ("0.bmp", -10, 0), ("1.bmp", -18, 0), ("2.bmp", -12, 0), ("3.bmp", -12, 0), ("4.bmp", -12, 0),
        ("5.bmp", -12, 0), ("6.bmp", -12, 0), ("7.bmp", -12, 0), ("8.bmp", -12, 0), ("9.bmp", -12, 0),
        ("A.bmp", -12, 0), ("B.bmp", -13, 0), ("C.bmp", -11, 0), ("D.bmp", -12, 0), ("E.bmp", -14, 0),
        ("F.bmp", -14, 0), ("G.bmp", -12, 0), ("H.bmp", -12, 0), ("I.bmp", -14, 0), ("J.bmp", -14, 0),
        ("K.bmp", -12, 0), ("L.bmp", -14, 0), ("M.bmp", -12, 0), ("N.bmp", -12, 0), ("O.bmp", -12, 0),
        ("P.bmp", -12, 0), ("Q.bmp", -12, 0), ("R.bmp", -12, 0), ("S.bmp", -13, 0), ("T.bmp", -14, 0),
        ("U.bmp", -14, 0), ("V.bmp", -8, 0), ("W.bmp", -12, 0), ("X.bmp", -8, 0), ("Y.bmp", -12, 0),
        ("Z.bmp", -12, 0), ("!bang.bmp", -14, -2), ("!bang2.bmp", -14, -2), ("!semi.bmp", -14, 0),
        ("!colon.bmp", -22, 0), ("!dash.bmp", -3, 6), ("!fullstop.bmp", -2, 16), ("!mult.bmp", -6, 0),
        ("!slash.bmp", -12, 0), ("!comma.bmp", -2, 18), ("!quest.bmp", -6, -2), ("!quest2.bmp", -6, -2),
        ("!percent.bmp", -6, 0), ("stick.bmp", -16, 0), ("key.bmp", 0, 0), ("Esc.bmp", 0, -2),
        ("del.bmp", 0, -2), ("butt.bmp", 0, 0), ("A-um.bmp", -12, -2), ("A-circle.bmp", -12, -2),
        ("A-ac.bmp", -12, -2), ("A-ac2.bmp", -12, -2), ("O-um.bmp", -9, -2), ("O-ac.bmp", -9, -2),
        ("O-ac2.bmp", -9, -2), ("U-um.bmp", -14, -2), ("U-ac.bmp", -14, -2), ("U-ac2.bmp", -14, -2),
        ("E-ac.bmp", -14, -2), ("E-ac2.bmp", -14, -2), ("E-hat.bmp", -14, -2), ("I-ac.bmp", -14, -1),
        ("I-ac2.bmp", -14, -1), ("N-tilda.bmp", -12, -1), ("Esc-fre.bmp", 0, -2), ("Del-fre.bmp", 0, -2),
        ("Del-ita.bmp", 0, -2)]),
    'FixedSys': dict(cell=1, top=8, height=20, spacing=1, outline=False, rows=[
        (c + ".bmp", 0, 0) for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"] + [
        ("!openbrace.bmp", 0, 0), ("!closebrace.bmp", 0, 0), ("!minus.bmp", 0, 0)]),
}
# The developer font's own drops.
FIXED_Y = {"B.bmp": 1, "C.bmp": -2, "E.bmp": -1, "F.bmp": -1, "G.bmp": -1, "L.bmp": -1, "R.bmp": 1,
           "S.bmp": 1, "U.bmp": -1, "3.bmp": 1, "9.bmp": -6}
FONTS['FixedSys']['rows'] = [(f, a, FIXED_Y.get(f, y)) for f, a, y in FONTS['FixedSys']['rows']]


def shape(stem):
    """The ink rows of a glyph file and the accent rows over it."""
    if stem in PUNCT:
        return G[PUNCT[stem]], None
    if stem in PICTURES:
        return PICTURES[stem], None
    if stem in KEYS:
        return KEYS[stem], None
    if '-' in stem and stem[0].isalpha():
        base, accent = stem.split('-', 1)
        return G[base], ACCENTS[accent]
    return G[stem], None


def render(font, stem, advance, ydrop):
    cell, spacing = font['cell'], font['spacing']
    rows, accent = shape(stem)
    ink_w = max(len(r) for r in rows)
    if accent:
        ink_w = max(ink_w, max(len(r) for r in accent))
    margin = 1 if font['outline'] else 0
    width = (ink_w + spacing // max(cell, 1) + 2 * margin) * cell - advance
    width = max(width, (ink_w + 2 * margin) * cell)
    height = font['height']
    # The drop is taken back inside the picture so that every glyph sits on one line.
    top = max(0, min(height - len(rows) * cell, font['top'] - ydrop))
    grid = [[0] * width for _ in range(height)]

    def plot(pattern, y0):
        for j, row in enumerate(pattern):
            for i, ch in enumerate(row):
                if ch != '#':
                    continue
                for dy in range(cell):
                    for dx in range(cell):
                        x, y = (margin + i) * cell + dx, y0 + j * cell + dy
                        if 0 <= x < width and 0 <= y < height:
                            grid[y][x] = 1

    plot(rows, top)
    if accent:
        plot(accent, top - 3 * cell)
    if font['outline']:
        ring = [(dx, dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
        for y in range(height):
            for x in range(width):
                if grid[y][x] == 0 and any(0 <= x + dx < width and 0 <= y + dy < height and
                                           grid[y + dy][x + dx] == 1 for dx, dy in ring):
                    grid[y][x] = 2
    return width, height, grid


def bmp24(width, height, grid):
    colours = {0: (255, 0, 255), 1: (255, 255, 255), 2: (48, 48, 64)}
    row_bytes = (width * 3 + 3) & ~3
    body = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = colours[grid[y][x]]
            row += bytes((b, g, r))
        body += row + bytes(row_bytes - len(row))
    return header(width, height, 24, 0, len(body)) + body


def bmp8(width, height, grid):
    index = {0: 255, 1: 1, 2: 2}
    palette = bytearray(1024)
    palette[4:8] = bytes((255, 255, 255, 0))
    palette[8:12] = bytes((64, 48, 48, 0))
    palette[1020:1024] = bytes((255, 0, 255, 0))
    row_bytes = (width + 3) & ~3
    body = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytes(index[grid[y][x]] for x in range(width))
        body += row + bytes(row_bytes - len(row))
    return header(width, height, 8, 256, len(body)) + palette + body


def header(width, height, bits, colours, body_size):
    offset = 54 + colours * 4
    return (b'BM' + struct.pack('<IHHI', offset + body_size, 0, 0, offset) +
            struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, body_size, 2835, 2835, colours, 0))


def main():
    if len(sys.argv) != 2:
        print("usage: gen_fonts.py <install folder>", file=sys.stderr)
        return 2
    for name, font in FONTS.items():
        folder = os.path.join(sys.argv[1], 'data', 'fonts', name)
        os.makedirs(folder, exist_ok=True)
        done = set()
        for file, advance, ydrop in font['rows']:
            if file in done:
                continue
            done.add(file)
            w, h, grid = render(font, file[:-4], advance, ydrop)
            with open(os.path.join(folder, file), 'wb') as f:
                f.write(bmp24(w, h, grid))
            with open(os.path.join(folder, file + '.sw'), 'wb') as f:
                f.write(bmp8(w, h, grid))
    return 0


if __name__ == '__main__':
    sys.exit(main())
