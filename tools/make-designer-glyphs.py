#!/usr/bin/env python3
"""Draws the HTML designer's tag glyphs.

Writes res/data/glyphs/<tag>bgn<ww><hh>.gif and <tag>end<ww><hh>.gif for the
common block tags: a small label with the tag's name, pointing right for the
begin mark and left for the end mark, <ww> by <hh> pixels. The designer reads
the size from the name. Run from the source tree's root; the results are
committed, so the build does not need this script.
"""
import os

# A 3 by 5 pixel font of the letters and digits the tag names use.
FONT = {
    "a": ["010", "101", "111", "101", "101"],
    "b": ["110", "101", "110", "101", "110"],
    "c": ["011", "100", "100", "100", "011"],
    "d": ["110", "101", "101", "101", "110"],
    "e": ["111", "100", "110", "100", "111"],
    "f": ["111", "100", "110", "100", "100"],
    "h": ["101", "101", "111", "101", "101"],
    "i": ["111", "010", "010", "010", "111"],
    "k": ["101", "110", "100", "110", "101"],
    "l": ["100", "100", "100", "100", "111"],
    "m": ["101", "111", "111", "101", "101"],
    "o": ["010", "101", "101", "101", "010"],
    "p": ["110", "101", "110", "100", "100"],
    "q": ["010", "101", "101", "110", "011"],
    "r": ["110", "101", "110", "101", "101"],
    "t": ["111", "010", "010", "010", "010"],
    "u": ["101", "101", "101", "101", "111"],
    "v": ["101", "101", "101", "101", "010"],
    "1": ["010", "110", "010", "010", "111"],
    "2": ["110", "001", "010", "100", "111"],
    "3": ["110", "001", "010", "001", "110"],
    "4": ["101", "101", "111", "001", "001"],
    "5": ["111", "100", "110", "001", "110"],
    "6": ["011", "100", "110", "101", "010"],
}

TAGS = ["p", "div", "table", "tr", "td", "th", "ul", "ol", "li", "form", "pre", "blockquote",
        "h1", "h2", "h3", "h4", "h5", "h6"]

# Palette: 0 transparent, 1 the label's fill, 2 its outline, 3 the text.
PALETTE = [(255, 255, 255), (255, 236, 160), (150, 110, 0), (60, 40, 0)]
HEIGHT = 11


def label(tag, begin):
    """Rows of palette indexes: a box holding the name, with a point on one side."""
    text_width = 4 * len(tag) - 1
    box = text_width + 4
    point = 4
    width = box + point
    rows = [[0] * width for _ in range(HEIGHT)]
    left = 0 if begin else point
    for y in range(HEIGHT):
        for x in range(box):
            edge = x in (0, box - 1) or y in (0, HEIGHT - 1)
            rows[y][left + x] = 2 if edge else 1
        # The point: a triangle narrowing away from the box.
        for k in range(point):
            reach = (HEIGHT // 2) - k - 1
            if abs(y - HEIGHT // 2) <= reach:
                column = box + k if begin else point - 1 - k
                edge = abs(y - HEIGHT // 2) == reach
                rows[y][column] = 2 if edge else 1
    for i, ch in enumerate(tag):
        for y, line in enumerate(FONT[ch]):
            for x, bit in enumerate(line):
                if bit == "1":
                    rows[3 + y][left + 2 + 4 * i + x] = 3
    return rows


def lzw(indexes, min_size):
    """The GIF flavour of LZW over the pixel indexes, as bytes of sub-blocks."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    table = {(i,): i for i in range(clear)}
    size, next_code = min_size + 1, end + 1
    bits, nbits, out = 0, 0, bytearray()

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    emit(clear)
    run = (indexes[0],)
    for index in indexes[1:]:
        grown = run + (index,)
        if grown in table:
            run = grown
            continue
        emit(table[run])
        if next_code < 4096:
            table[grown] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            size, next_code = min_size + 1, end + 1
        run = (index,)
    emit(table[run])
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    blocks = bytearray()
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes(blocks) + b"\0"


def gif(path, rows):
    height, width = len(rows), len(rows[0])
    data = b"GIF89a" + width.to_bytes(2, "little") + height.to_bytes(2, "little")
    data += bytes([0x80 | 0x01, 0, 0])  # a global table of 4 colours
    data += b"".join(bytes(c) for c in PALETTE)
    data += b"\x21\xF9\x04\x01\x00\x00\x00\x00"  # index 0 is transparent
    data += b"\x2C\0\0\0\0" + width.to_bytes(2, "little") + height.to_bytes(2, "little") + b"\0"
    data += bytes([2]) + lzw([i for row in rows for i in row], 2)
    data += b"\x3B"
    with open(path, "wb") as f:
        f.write(data)


def main():
    folder = "res/data/glyphs"
    os.makedirs(folder, exist_ok=True)
    for tag in TAGS:
        for begin in (True, False):
            rows = label(tag, begin)
            name = "%s%s%02d%02d.gif" % (tag, "bgn" if begin else "end", len(rows[0]), len(rows))
            gif(os.path.join(folder, name), rows)


if __name__ == "__main__":
    main()
