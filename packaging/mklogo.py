#!/usr/bin/env python3
"""Draws Tolvex's logo for xboard (100 x 50 pixels, like the logos of
Debian's other engines): the name above two ranks of a board.

Usage: mklogo.py OUTPUT.png     (the shipped one is packaging/tolvex.png)
"""

import struct
import sys
import zlib

WIDTH, HEIGHT, SCALE = 100, 50, 3
PAPER, INK = (255, 255, 255), (32, 32, 32)
LIGHT, DARK = (240, 217, 181), (181, 136, 99)

# The name in a pixel font, seven rows high.
GLYPHS = {
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "o": ["....", "....", ".##.", "#..#", "#..#", "#..#", ".##."],
    "l": ["##.", ".#.", ".#.", ".#.", ".#.", ".#.", "###"],
    "v": [".....", ".....", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    "e": ["....", "....", ".##.", "#..#", "####", "#...", ".###"],
    "x": [".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"],
}


def pixels():
    rows = [[PAPER] * WIDTH for _ in range(HEIGHT)]
    glyphs = [GLYPHS[c] for c in "Tolvex"]
    width = (sum(len(g[0]) for g in glyphs) + len(glyphs) - 1) * SCALE
    x0, y0 = (WIDTH - width) // 2, 4
    for glyph in glyphs:
        for gy, line in enumerate(glyph):
            for gx, cell in enumerate(line):
                if cell == "#":
                    for dy in range(SCALE):
                        for dx in range(SCALE):
                            rows[y0 + gy * SCALE + dy][x0 + gx * SCALE + dx] = INK
        x0 += (len(glyph[0]) + 1) * SCALE
    for y in range(30, HEIGHT):
        for x in range(WIDTH):
            rows[y][x] = LIGHT if (x // 10 + y // 10) % 2 == 0 else DARK
    return rows


def png(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "wb") as f:
        f.write(png(pixels()))
