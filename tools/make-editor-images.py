#!/usr/bin/env python3
"""Draws the editor's margin glyphs, cursors and the column-marker overlay.

Writes res/Images/*.png (glyphs with their masks, cursors) and
res/Tools/Data/Images/Overlay.bmp. Run from the source tree's root; the
results are committed, so the build does not need this script.
"""
import math
import os
import struct
import zlib

RED, DARK_RED, PINK = (210, 0, 0), (120, 0, 0), (255, 140, 140)
YELLOW, DARK = (255, 230, 0), (90, 70, 0)
BLACK, WHITE, GREY = (0, 0, 0), (255, 255, 255), (128, 128, 128)


def png(path, pixels, hotspot=None):
    """pixels: rows of (r, g, b) or (r, g, b, a) tuples."""
    h, w = len(pixels), len(pixels[0])
    alpha = len(pixels[0][0]) == 4
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6 if alpha else 2, 0, 0, 0))
    if hotspot:
        data += chunk(b"tEXt", b"hotspot\0%d,%d" % hotspot)
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def grid(w, h, value):
    return [[value] * w for _ in range(h)]


def glyph(name, size, paint):
    """paint(x, y) -> colour or None (transparent); writes image and mask."""
    image, mask = grid(size, size, BLACK), grid(size, size, BLACK)
    for y in range(size):
        for x in range(size):
            c = paint(x, y)
            if c is not None:
                image[y][x], mask[y][x] = c, WHITE
    png(f"res/Images/{name}.png", image)
    png(f"res/Images/{name}Mask.png", mask)


def disc(x, y):
    d = math.hypot(x - 4.5, y - 4.5)
    if d > 4.9:
        return None
    if d > 3.9:
        return DARK_RED
    return PINK if math.hypot(x - 3, y - 3) < 1.2 else RED


def ring(x, y):
    d = math.hypot(x - 4, y - 4)
    if d > 4.4 or d < 2.2:
        return None
    return RED if 2.8 < d < 3.9 else DARK_RED


def inside(px, py, poly):
    n, hit = len(poly), False
    for i in range(n):
        (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % n]
        if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


ARROW = [(0, 3), (4, 3), (4, 0), (9.6, 5), (4, 10), (4, 7), (0, 7)]


def arrow(x, y):
    centre = inside(x + 0.5, y + 0.5, ARROW)
    if not centre:
        return None
    edge = not all(inside(x + 0.5 + dx, y + 0.5 + dy, ARROW) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
    return DARK if edge else YELLOW


def fold(plus):
    def paint(x, y):
        if x in (0, 8) or y in (0, 8):
            return GREY
        if y == 4 and 2 <= x <= 6:
            return BLACK
        if plus and x == 4 and 2 <= y <= 6:
            return BLACK
        return WHITE
    return paint


def cursor(name, shapes, hotspot):
    """shapes: polygons filled white with a black outline on a clear 32x32."""
    pixels = grid(32, 32, (0, 0, 0, 0))
    def filled(x, y):
        return any(inside(x + 0.5, y + 0.5, p) for p in shapes)
    for y in range(32):
        for x in range(32):
            if filled(x, y):
                edge = not all(filled(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                pixels[y][x] = (0, 0, 0, 255) if edge else (255, 255, 255, 255)
    png(f"res/Images/{name}.png", pixels, hotspot)


def circle(cx, cy, r, n=24):
    return [(cx + r * math.cos(2 * math.pi * i / n), cy + r * math.sin(2 * math.pi * i / n)) for i in range(n)]


def pan_arrow(direction):
    # A triangle pointing away from the centre (16, 16).
    up = [(16, 1), (22, 8), (10, 8)]
    rot = {"up": lambda x, y: (x, y), "down": lambda x, y: (x, 32 - y),
           "left": lambda x, y: (y, x), "right": lambda x, y: (32 - y, x)}[direction]
    return [rot(x, y) for x, y in up]


os.makedirs("res/Images", exist_ok=True)
os.makedirs("res/Tools/Data/Images", exist_ok=True)
glyph("Breakpoint", 10, disc)
glyph("DisabledBreakpoint", 9, ring)
glyph("ExecutionLine", 10, arrow)
glyph("FoldExpanded", 9, fold(False))
glyph("FoldFolded", 9, fold(True))

# The margin cursor: an arrow leaning right, its tip at the top right.
cursor("MarginCursor", [[(20, 1), (20, 19), (15, 14), (11, 21), (8, 20), (12, 13), (5, 13)]], (20, 1))
hub = circle(16, 16, 5)
cursor("PanOriginCursor", [hub] + [pan_arrow(d) for d in ("up", "down", "left", "right")], (16, 16))
for d, n in (("up", "PanUp"), ("down", "PanDown"), ("left", "PanLeft"), ("right", "PanRight")):
    cursor(f"{n}Cursor", [hub, pan_arrow(d)], (16, 16))

# The column marker: a dashed grey line one pixel wide; white is transparent.
height = 1600
rows = b"".join((b"\xd0\xb0\xb0\0" if (y // 2) % 2 == 0 else b"\xff\xff\xff\0") for y in range(height))
header = struct.pack("<IiiHHIIiiII", 40, 1, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
with open("res/Tools/Data/Images/Overlay.bmp", "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", 14 + 40 + len(rows), 0, 0, 54) + header + rows)
