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

# The Customize dialog's pictures. Page pictures are 32 by 32 on the page
# mask grey (192, 192, 192), which the dialog makes transparent; the option
# tree's group pictures and the Commands tree's pictures are 16 by 16, the
# tree's with a transparent background.
MASK = (192, 192, 192)
NAVY, BLUE, WHITE, BLACK = (0, 0, 128), (40, 90, 200), (255, 255, 255), (0, 0, 0)
GREY, DARK, FACE = (128, 128, 128), (64, 64, 64), (212, 208, 200)
YELLOW, RED, GREEN = (250, 210, 40), (200, 40, 40), (40, 150, 60)


def canvas(size, colour=MASK):
    return [[colour] * size for _ in range(size)]


def fill(px, x0, y0, x1, y1, colour):
    """Fills the box from (x0, y0) to (x1, y1), both included."""
    for y in range(max(y0, 0), min(y1, len(px) - 1) + 1):
        for x in range(max(x0, 0), min(x1, len(px[0]) - 1) + 1):
            px[y][x] = colour


def box(px, x0, y0, x1, y1, edge, inside=None):
    if inside is not None:
        fill(px, x0, y0, x1, y1, inside)
    fill(px, x0, y0, x1, y0, edge)
    fill(px, x0, y1, x1, y1, edge)
    fill(px, x0, y0, x0, y1, edge)
    fill(px, x1, y0, x1, y1, edge)


def window(px, x0, y0, x1, y1, title=NAVY):
    """A small window: frame, title bar, white client."""
    box(px, x0, y0, x1, y1, BLACK, WHITE)
    fill(px, x0 + 1, y0 + 1, x1 - 1, y0 + 3, title)


def toolbar_strip(px, x0, y, count, colours):
    """A toolbar row of 5-pixel buttons."""
    fill(px, x0, y, x0 + count * 6 + 1, y + 7, FACE)
    box(px, x0, y, x0 + count * 6 + 1, y + 7, GREY)
    for k in range(count):
        bx = x0 + 2 + k * 6
        fill(px, bx, y + 2, bx + 4, y + 5, colours[k % len(colours)])


def page_commands():
    px = canvas(32)
    # A menu open under a menu bar item, a command being dragged off it.
    fill(px, 2, 2, 29, 7, FACE)
    box(px, 2, 2, 29, 7, GREY)
    fill(px, 4, 3, 11, 6, NAVY)
    box(px, 4, 8, 20, 26, BLACK, WHITE)
    for k, colour in enumerate([RED, GREEN, BLUE]):
        y = 10 + k * 5
        fill(px, 6, y, 8, y + 2, colour)
        fill(px, 10, y + 1, 18, y + 1, DARK)
    # The dragged button and the pointer.
    box(px, 21, 18, 27, 24, BLACK, YELLOW)
    for k in range(6):
        fill(px, 25, 22 + k, 25 + k // 2, 22 + k, BLACK)
    return px


def page_toolbars():
    px = canvas(32)
    toolbar_strip(px, 2, 3, 4, [RED, GREEN, BLUE, YELLOW])
    toolbar_strip(px, 6, 13, 4, [BLUE, YELLOW, RED, GREEN])
    toolbar_strip(px, 2, 23, 3, [GREEN, RED, BLUE])
    # A tick: the toolbar is shown.
    box(px, 23, 22, 29, 28, BLACK, WHITE)
    for k in range(5):
        fill(px, 24 + k, 26 - abs(k - 1), 24 + k, 26 - abs(k - 1), BLACK)
    return px


def page_tabbed_mdi():
    px = canvas(32)
    window(px, 2, 3, 29, 28)
    fill(px, 3, 7, 28, 23, WHITE)
    # Tabs along the bottom, the first one active.
    fill(px, 3, 24, 28, 27, FACE)
    box(px, 4, 23, 12, 27, BLACK, WHITE)
    box(px, 13, 24, 20, 27, GREY, FACE)
    box(px, 21, 24, 27, 27, GREY, FACE)
    for y in (10, 13, 16, 19):
        fill(px, 5, y, 24 - (y % 7), y, GREY)
    return px


def page_workspace():
    px = canvas(32)
    window(px, 2, 2, 27, 22)
    window(px, 5, 8, 16, 18, BLUE)
    window(px, 12, 11, 24, 20, BLUE)
    # A disk: the layout is kept.
    box(px, 18, 20, 29, 30, BLACK, NAVY)
    fill(px, 20, 21, 27, 24, WHITE)
    fill(px, 21, 27, 26, 29, GREY)
    return px


def page_instances():
    px = canvas(32)
    for k in range(3):
        window(px, 2 + k * 6, 2 + k * 6, 19 + k * 6, 17 + k * 6, BLUE if k < 2 else NAVY)
    # "1" on the front window: a limit on running copies.
    fill(px, 22, 19, 23, 26, RED)
    fill(px, 21, 20, 21, 20, RED)
    fill(px, 20, 26, 25, 26, RED)
    return px


def page_shortkeys():
    px = canvas(32)
    # Three keys of a keyboard with their letters.
    for k, (x0, y0) in enumerate([(2, 4), (17, 4), (9, 17)]):
        box(px, x0, y0, x0 + 12, y0 + 11, DARK, WHITE)
        fill(px, x0 + 1, y0 + 9, x0 + 11, y0 + 10, GREY)
        fill(px, x0 + 4, y0 + 2, x0 + 4, y0 + 7, BLACK)
        fill(px, x0 + 4, y0 + 7, x0 + 8, y0 + 7, BLACK if k != 2 else RED)
    return px


def small_group(mark):
    """16 by 16 group pictures of the option trees."""
    px = canvas(16)
    if mark == "orientation":  # arrows to the four sides
        fill(px, 7, 2, 8, 13, NAVY)
        fill(px, 2, 7, 13, 8, NAVY)
        for k in range(3):
            fill(px, 7 - k, 2 + k, 8 + k, 2 + k, NAVY)
            fill(px, 7 - k, 13 - k, 8 + k, 13 - k, NAVY)
    elif mark == "tabs":  # a tab control
        box(px, 1, 5, 14, 14, BLACK, WHITE)
        box(px, 1, 2, 6, 5, BLACK, WHITE)
        box(px, 7, 3, 12, 5, GREY, FACE)
    elif mark == "appearance":  # a paint palette
        box(px, 2, 2, 13, 13, DARK, YELLOW)
        for (x, y, c) in [(4, 4, RED), (9, 4, BLUE), (4, 9, GREEN), (9, 9, WHITE)]:
            fill(px, x, y, x + 2, y + 2, c)
    elif mark == "display":  # a monitor
        box(px, 1, 2, 14, 11, BLACK, BLUE)
        fill(px, 6, 12, 9, 12, DARK)
        fill(px, 4, 13, 11, 13, DARK)
    elif mark == "positioning":  # a box with guide lines
        box(px, 4, 4, 11, 11, BLACK, WHITE)
        fill(px, 1, 7, 3, 7, RED)
        fill(px, 12, 7, 14, 7, RED)
        fill(px, 7, 1, 7, 3, RED)
        fill(px, 7, 12, 7, 14, RED)
    elif mark == "pages":  # stacked pages
        box(px, 5, 1, 14, 11, GREY, WHITE)
        box(px, 2, 4, 11, 14, BLACK, WHITE)
        for y in (7, 9, 11):
            fill(px, 4, y, 9, y, GREY)
    elif mark == "custom":  # a combo box
        box(px, 1, 4, 14, 11, BLACK, WHITE)
        fill(px, 10, 5, 13, 10, FACE)
        for k in range(3):
            fill(px, 10 + k, 7 + k, 13 - k, 7 + k, BLACK)
        fill(px, 3, 7, 7, 8, GREY)
    return px


CLEAR = (0, 0, 0, 0)


def rgba_png(path, pixels):
    """pixels: rows of (r, g, b) or (r, g, b, a); MASK grey becomes clear."""
    h, w = len(pixels), len(pixels[0])

    def px(p):
        if len(p) == 4:
            return bytes(p)
        return bytes(CLEAR) if p == MASK else bytes(p) + b"\xff"

    raw = b"".join(b"\0" + b"".join(px(p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def tree_icon(kind):
    """16 by 16 pictures of the Commands tree."""
    px = canvas(16)
    if kind == "menu":
        box(px, 2, 1, 13, 14, BLACK, WHITE)
        fill(px, 3, 2, 12, 3, NAVY)
        for y in (6, 9, 12):
            fill(px, 4, y, 11, y, DARK)
    elif kind == "newmenu":
        box(px, 2, 3, 11, 14, BLACK, WHITE)
        fill(px, 3, 4, 10, 5, NAVY)
        for y in (8, 11):
            fill(px, 4, y, 9, y, DARK)
        fill(px, 12, 0, 12, 6, YELLOW)
        fill(px, 9, 3, 15, 3, YELLOW)
        fill(px, 12, 3, 12, 3, RED)
    elif kind == "separator":
        fill(px, 7, 1, 7, 14, GREY)
        fill(px, 8, 1, 8, 14, WHITE)
    elif kind == "command":
        box(px, 2, 2, 13, 13, DARK, FACE)
        fill(px, 3, 3, 12, 3, WHITE)
        fill(px, 3, 3, 3, 12, WHITE)
        fill(px, 6, 6, 9, 9, BLUE)
    elif kind == "custom":
        return small_group("custom")
    return px


for page_id, picture in [(335, page_tabbed_mdi), (341, page_workspace), (343, page_toolbars),
                         (344, page_commands), (352, page_instances), (357, page_shortkeys)]:
    png("res/Images/Customize/Page%d.png" % page_id, picture())
for bitmap_id, mark in [(336, "orientation"), (337, "tabs"), (338, "appearance"), (339, "display"),
                        (340, "positioning"), (342, "pages"), (345, "custom")]:
    png("res/Images/Customize/Group%d.png" % bitmap_id, small_group(mark))
for icon_id, kind in [(341, "menu"), (342, "separator"), (343, "command"), (344, "newmenu"), (345, "custom")]:
    rgba_png("res/Images/Customize/Tree%d.png" % icon_id, tree_icon(kind))
