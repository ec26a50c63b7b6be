#!/usr/bin/env python3
"""Draws the pictures of the program's small dialogs.

Writes res/Images/TipOfTheDay.png (the light bulb beside the tip of the
day), the property tree's markers and the option tree's pictures. Run from the source tree's root; the results are committed, so the
build does not need this script.
"""
import math
import struct
import zlib


def png(path, pixels):
    """pixels: rows of (r, g, b) tuples."""
    h, w = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def light_bulb():
    w, h = 36, 40
    px = [[(255, 255, 255)] * w for _ in range(h)]
    cx, cy, r = 18, 15, 11
    for y in range(h):
        for x in range(w):
            d = math.hypot(x - cx + 0.5, y - cy + 0.5)
            if d <= r:
                # The glass, lit at its upper left.
                glow = math.hypot(x - (cx - 4), y - (cy - 4)) < 4
                px[y][x] = (170, 130, 0) if d > r - 1.2 else (255, 248, 170) if glow else (250, 215, 40)
    for y in range(25, 31):  # the neck and its thread
        for x in range(13, 23):
            px[y][x] = (250, 215, 40) if 14 <= x <= 21 and y < 27 else (150, 150, 150)
            if y >= 27 and y % 2 == 0:
                px[y][x] = (110, 110, 110)
    for y in range(31, 34):
        for x in range(15, 21):
            px[y][x] = (80, 80, 80)
    for x0, y0, dx, dy in [(2, 15, 1, 0), (5, 4, 1, 1), (18, 0, 0, 1), (31, 4, -1, 1), (34, 15, -1, 0)]:
        for k in range(3):
            x, y = x0 + dx * k, y0 + dy * k
            if 0 <= x < w and 0 <= y < h:
                px[y][x] = (200, 160, 0)
    return px


png("res/Images/TipOfTheDay.png", light_bulb())


# Small controls: the project panel's default tab button picture (bitmap
# 294), 22 by 22 in the 16 standard colours. Its greys are the button
# colours a mapped bitmap swaps for the current system ones.
def tool_button():
    w = h = 22
    face, shadow, light, black = (192, 192, 192), (128, 128, 128), (255, 255, 255), (0, 0, 0)
    yellow, olive, blue = (255, 255, 0), (128, 128, 0), (0, 0, 128)
    px = [[face] * w for _ in range(h)]
    # A folder: its tab, its body lit at the top, dark at the bottom.
    for x in range(3, 9):
        px[5][x] = black
    for y in range(6, 8):
        px[y][3] = black
        for x in range(4, 9):
            px[y][x] = yellow
        px[y][9] = black
    for x in range(9, 19):
        px[7][x] = black
    for y in range(8, 18):
        px[y][2] = black
        for x in range(3, 19):
            px[y][x] = light if y == 8 else (olive if y >= 16 else yellow)
        px[y][19] = black
    for x in range(2, 20):
        px[18][x] = black
    for y in range(9, 19):
        px[y][20] = shadow
    # A small tree of lines on the folder: the panel's trees.
    for y in range(10, 16):
        px[y][6] = blue
    for y in (10, 12, 14):
        for x in range(7, 16 - (y - 10)):
            px[y][x] = blue
    return px


png("res/Images/ToolButton.png", tool_button())

# The property tree's row pictures, 15 by 11 on white: the markers of a
# value that is the default (a black D), inherited (a dark red I) or changed
# (a red C and three dots), and the button of a row with an edit handler
# (three black dots).
PROP_TREE_LETTERS = {
    "D": ["1110", "1001", "1001", "1001", "1001", "1001", "1110"],
    "I": ["111", "010", "010", "010", "010", "010", "111"],
    "C": ["0111", "1000", "1000", "1000", "1000", "1000", "0111"],
}


def prop_tree_glyph(letter, colour, dots):
    w, h = 15, 11
    px = [[(255, 255, 255)] * w for _ in range(h)]
    x0 = 2
    if letter:
        rows = PROP_TREE_LETTERS[letter]
        for y, row in enumerate(rows):
            for x, bit in enumerate(row):
                if bit == "1":
                    px[2 + y][x0 + x] = colour
        x0 += len(rows[0]) + 1
    for k in range(dots):
        # Two-pixel dots on the baseline.
        x = x0 + k * 3
        for dx in range(2):
            for dy in range(2):
                px[7 + dy][x + dx] = (0, 0, 0) if not letter else colour
    return px


png("res/Images/PropTreeDefault.png", prop_tree_glyph("D", (0, 0, 0), 0))
png("res/Images/PropTreeInherited.png", prop_tree_glyph("I", (128, 0, 0), 0))
png("res/Images/PropTreeChanged.png", prop_tree_glyph("C", (255, 0, 0), 3))
png("res/Images/PropTreeButton.png", prop_tree_glyph(None, (0, 0, 0), 3))


def option_tree_strip(high_contrast):
    """Four 16x16 pictures: check box clear and ticked, radio button clear
    and selected, on the transparent grey (192, 192, 192)."""
    key = (192, 192, 192)
    edge, fill, mark = ((255, 255, 255), (0, 0, 0), (255, 255, 0)) if high_contrast else \
        ((64, 64, 64), (255, 255, 255), (0, 0, 0))
    w, h = 64, 16
    px = [[key] * w for _ in range(h)]
    tick = [(3, 7), (4, 8), (5, 9), (6, 8), (7, 7), (8, 6), (9, 5), (10, 4)]
    for image in range(4):
        x0 = image * 16
        if image < 2:
            for y in range(2, 15):
                for x in range(2, 15):
                    border = x in (2, 14) or y in (2, 14)
                    px[y][x0 + x] = edge if border else fill
            if image == 1:
                for tx, ty in tick:
                    for dy in range(3):
                        px[ty + dy][x0 + tx + 1] = mark
        else:
            for y in range(h):
                for x in range(16):
                    d = math.hypot(x - 7.5, y - 7.5)
                    if d <= 6.5:
                        px[y][x0 + x] = edge if d > 5.3 else fill
                    if image == 3 and d <= 2.6:
                        px[y][x0 + x] = mark
    return px


png("res/Images/OptionTree.png", option_tree_strip(False))
png("res/Images/OptionTreeHighContrast.png", option_tree_strip(True))
