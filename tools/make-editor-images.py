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

# The class view's pictures (bitmap 166): a strip of 16-pixel images on
# white, which is clear. The class outline and the popup lists number them:
# 0 package, 1 and 2 a closed and an open group, 3-5 classes, 6-11 fields,
# 12-17 methods, 21-23 abstract classes, 24-26 interfaces, 27-32 enums,
# 33-38 annotations. Each kind comes public (green), other (amber) and
# private (red) in the order of its numbers, fields and methods each
# followed by its static twin; a static member or type carries a black
# corner mark (static enums come before the others, static annotations
# after them).
ACCESS = {"public": ((0, 150, 0), (0, 80, 0)), "private": ((210, 0, 0), (110, 0, 0)),
          "other": ((230, 160, 0), (130, 80, 0))}


def class_image(kind, access, static=False):
    fill, edge = ACCESS[access]

    def paint(x, y):
        cx, cy = x - 7.5, y - 7.5
        if static and x <= 3 and y <= 3:
            return BLACK
        if kind == "class":
            if abs(cx) <= 5 and abs(cy) <= 5:
                return edge if max(abs(cx), abs(cy)) > 4 else fill
        elif kind == "abstract":
            if abs(cx) <= 5 and abs(cy) <= 5 and max(abs(cx), abs(cy)) > 3:
                return edge if max(abs(cx), abs(cy)) > 4 else fill
        elif kind == "field":
            if abs(cx) + abs(cy) <= 4.5:
                return edge if abs(cx) + abs(cy) > 3.5 else fill
        elif kind == "method":
            d = math.hypot(cx, cy)
            if d <= 5:
                return edge if d > 4 else fill
        elif kind == "interface":
            d = math.hypot(cx, cy)
            if 2.5 <= d <= 5.5:
                return edge if d > 4.5 or d < 3.3 else fill
        elif kind == "enum":
            if abs(cx) <= 5 and abs(cy) <= 5:
                return edge if max(abs(cx), abs(cy)) > 4 or y % 3 == 0 else fill
        elif kind == "annotation":
            d = math.hypot(cx, cy)
            if 3.5 <= d <= 5.5 or d <= 1.6:
                return edge if d > 4.6 else fill
        return None
    return paint


def package(x, y):
    if 2 <= x <= 13 and 4 <= y <= 13:
        return (90, 50, 10) if x in (2, 13) or y in (4, 13) or x == 7 else (190, 130, 60)
    return None


def group(opened):
    def paint(x, y):
        if 1 <= x <= 6 and y == 3:
            return DARK
        if 1 <= x <= 14 and 4 <= y <= 13:
            if opened and y >= 8 and x >= 3 + (13 - y) // 2:
                return (255, 240, 120) if y < 13 and x < 14 else DARK
            return DARK if x in (1, 14) or y in (4, 13) else (240, 200, 60)
        return None
    return paint


def spare(x, y):
    return GREY if math.hypot(x - 7.5, y - 7.5) <= 3 else None


order = [package, group(False), group(True)]
order += [class_image("class", a) for a in ("public", "other", "private")]
for kind in ("field", "method"):
    for a in ("public", "other", "private"):
        order += [class_image(kind, a), class_image(kind, a, True)]
order += [spare, spare, spare]
order += [class_image("abstract", a) for a in ("public", "other", "private")]
order += [class_image("interface", a) for a in ("public", "other", "private")]
order += [class_image("enum", a, True) for a in ("public", "other", "private")]
order += [class_image("enum", a) for a in ("public", "other", "private")]
order += [class_image("annotation", a) for a in ("public", "other", "private")]
order += [class_image("annotation", a, True) for a in ("public", "other", "private")]
strip = grid(16 * len(order), 16, WHITE)
for i, paint in enumerate(order):
    for y in range(16):
        for x in range(16):
            c = paint(x, y)
            if c is not None:
                strip[y][16 * i + x] = c
png("res/Images/ClassViewImages.png", strip)


# The other class picture sets the "ClassViewToolbarIndex" setting chooses:
# flat fills without edges (bitmap 263), high contrast with black edges
# (264), and the standard pictures drawn on 21-pixel cells (280).
def class_strip(path, size, recolour):
    cells = grid(size * len(order), size, WHITE)
    for i, paint in enumerate(order):
        for y in range(size):
            for x in range(size):
                c = paint(x * 16 // size, y * 16 // size)
                if c is not None:
                    cells[y][size * i + x] = recolour(c)
    png(path, cells)


EDGES = {edge: fill for fill, edge in ACCESS.values()}
class_strip("res/Images/ClassViewImagesFlat.png", 16, lambda c: EDGES.get(c, c))
class_strip("res/Images/ClassViewImagesContrast.png", 16,
            lambda c: BLACK if c in EDGES or c == DARK else tuple(min(255, v + 40) for v in c))
class_strip("res/Images/ClassViewImagesLarge.png", 21, lambda c: c)


# --- Project panel: tree pictures and tab buttons ---------------------------------------
# 16-pixel strips on white (the trees' mask colour).

def folder(opened=False, arrow=False):
    def paint(x, y):
        if arrow and 8 <= x <= 14 and 9 <= y <= 14:
            if x in (8, 14) or y in (9, 14):
                return BLACK
            return WHITE if (x - 9 == 13 - y or (y == 10 and x >= 11) or (x == 13 and y <= 12)) else (0, 0, 160)
        return group(opened)(x, y)
    return paint


def page(mark=None, lines=False, corner=(255, 255, 255)):
    """A sheet with a folded corner; `mark` paints over its middle."""
    def paint(x, y):
        if not (3 <= x <= 12 and 1 <= y <= 14):
            return None
        if x > 8 and y < 1 + (x - 8):
            return None
        if x == 3 or x == 12 or y == 14 or y == 1 or (x > 8 and y == 1 + (x - 8)) or (x == 8 and y <= 5) or (y == 5 and x >= 8):
            return (60, 60, 60)
        if mark:
            c = mark(x, y)
            if c is not None:
                return c
        if lines and y in (7, 9, 11) and 5 <= x <= 10:
            return (110, 110, 110)
        return corner
    return paint


def script_mark(x, y):
    return (0, 120, 0) if (y in (7, 11) and 5 <= x <= 10) or (x in (5, 10) and 7 <= y <= 11 and (x == 5) == (y < 9)) else None


def globe_mark(x, y):
    d = math.hypot(x - 7.5, y - 9.5)
    return (0, 90, 200) if d <= 3.2 and (d > 2.2 or x == 7 or y == 9) else None


def link_mark(x, y):
    return (0, 70, 200) if (x - 5 == 12 - y and 5 <= x <= 10) or (y == 7 and 8 <= x <= 10) or (x == 10 and 7 <= y <= 9) else None


def picture_mark(x, y):
    if 5 <= x <= 10 and 7 <= y <= 12:
        if y >= 12 - (3 - abs(x - 7)):
            return (0, 140, 60)
        return (120, 190, 255)
    return None


def pdoc_mark(x, y):
    return (40, 70, 170) if 4 <= x <= 11 and 6 <= y <= 8 else None


def dialog_mark(x, y):
    if 5 <= x <= 10 and 7 <= y <= 12:
        return (0, 0, 140) if y == 7 else ((60, 60, 60) if x in (5, 10) or y == 12 else (220, 220, 220))
    return None


def strip_of(paints, name):
    image = grid(16 * len(paints), 16, WHITE)
    for i, paint in enumerate(paints):
        for y in range(16):
            for x in range(16):
                c = paint(x, y) if paint else None
                if c is not None:
                    image[y][16 * i + x] = c
    png(f"res/Images/{name}.png", image)


plain = page()
tools = [folder(), folder(True), page(lines=True), page(script_mark), plain, page(globe_mark), page(link_mark),
         page(picture_mark), page(pdoc_mark), folder(arrow=True)]
tools += [plain] * 9 + [page(dialog_mark)]
strip_of(tools, "ToolsTreeImages")                            # bitmap 169
strip_of([folder(), folder(True), plain], "FilesTreeImages")  # bitmap 164
strip_of([folder(), folder(), plain, folder(arrow=True)], "PackageTreeImages")  # bitmap 168


def tab_button(name, paint):
    """A tab button's picture: 16 by 16 on white."""
    strip_of([paint], name)


tab_button("TabClass", class_image("class", "public"))      # 144
tab_button("TabFiles", page(lines=True))                    # 287
tab_button("TabDocuments", page(pdoc_mark))                 # 288
tab_button("TabTools", page(script_mark))                   # 289
tab_button("TabLibrary", package)                           # 291
tab_button("TabWindows", page(dialog_mark))                 # 292
tab_button("TabFolder", folder(True))                       # 293
tab_button("TabProjects", folder(arrow=True))               # 298
