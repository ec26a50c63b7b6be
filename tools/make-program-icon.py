#!/usr/bin/env python3
"""Draws the program's icon at the sizes a Linux desktop asks for.

Writes res/Images/veskpro.png (256 pixels: the icon the running program gives
its windows) and packaging/icons/<n>x<n>/veskpro.png for the hicolor theme.
Run from the source tree's root; the results are committed, so neither the
build nor an install needs this script.
"""
import os
import struct
import zlib

SIZES = [16, 22, 24, 32, 48, 64, 128, 256]


def png(path, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    h, w = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    cx, cy = ax + t * dx, ay + t * dy
    return ((px - cx) ** 2 + (py - cy) ** 2) ** 0.5


def sample(x, y):
    """The icon's colour at (x, y) of the unit square, or None outside it."""
    # A rounded tile...
    m, r = 0.04, 0.16
    qx = min(max(x, m + r), 1 - m - r)
    qy = min(max(y, m + r), 1 - m - r)
    if (x - qx) ** 2 + (y - qy) ** 2 > r * r:
        return None
    # ...blue, lighter at the top,
    t = (y - m) / (1 - 2 * m)
    tile = (int(52 - 20 * t), int(110 - 40 * t), int(190 - 50 * t))
    # a white V of two strokes,
    w = 0.085
    if (segment_distance(x, y, 0.26, 0.22, 0.5, 0.74) < w or segment_distance(x, y, 0.74, 0.22, 0.5, 0.74) < w):
        return (255, 255, 255)
    # and an orange caret line under it, as in an editor.
    if 0.30 <= x <= 0.70 and 0.80 <= y <= 0.86:
        return (247, 148, 29)
    return tile


def icon(size):
    n = 4  # samples per pixel along each axis
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0]
            hits = 0
            for sy in range(n):
                for sx in range(n):
                    c = sample((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size)
                    if c is not None:
                        hits += 1
                        for i in range(3):
                            acc[i] += c[i]
            if hits:
                row.append((acc[0] // hits, acc[1] // hits, acc[2] // hits, 255 * hits // (n * n)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def main():
    for size in SIZES:
        pixels = icon(size)
        png("packaging/icons/%dx%d/veskpro.png" % (size, size), pixels)
        if size == 256:
            png("res/Images/veskpro.png", pixels)


if __name__ == "__main__":
    main()
