#!/usr/bin/env python3
"""Builds the strip of fourteen 16 x 16 icons (icon_strip.bmp, 24 bits a pixel)
and its mask (icon_mask.bmp, 1 bit: black where an icon is opaque) from the
pixel maps maps/strip_*.txt.

A map is a text file: "size W H", a "palette" section of lines
"<character> <rrggbb>" or "<character> transparent", then a "pixels" section of
H lines of W characters. Lines starting with "#" are comments.

Run it after changing a map: python3 make_icon_strip.py [--preview FILE.png]
It rewrites the two bitmaps beside it; with --preview it also writes the strip
eight times enlarged on white, to look at.
"""

import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
MAPS = os.path.join(HERE, "maps")
SIZE = 16

# Index -> the map and the maps laid over it; None is the empty icon.
STRIP = [
    ("strip_folder", []),
    ("strip_channel", []),
    ("strip_server", []),
    ("strip_user", []),
    (None, []),
    ("strip_macro", []),
    ("strip_channel", ["strip_no_entry"]),
    ("strip_server", ["strip_no_entry"]),
    ("strip_user", ["strip_no_entry"]),
    ("strip_search", []),
    ("strip_globe", []),
    ("strip_keyword", []),
    ("strip_user", ["strip_gold_star"]),
    ("strip_user", ["strip_grey_star"]),
]


def read_map(name):
    """The map's rows, top first, of (r, g, b) or None for transparent."""
    size = None
    palette = {}
    rows = []
    section = None
    with open(os.path.join(MAPS, name + ".txt"), encoding="ascii") as source:
        for line in source:
            line = line.rstrip("\n")
            if line.startswith("#") or (section != "pixels" and not line.strip()):
                continue
            words = line.split()
            if section is None and words[0] == "size":
                size = (int(words[1]), int(words[2]))
            elif len(words) == 1 and words[0] in ("palette", "pixels"):
                section = words[0]
            elif section == "palette":
                palette[line[0]] = None if words[1] == "transparent" else tuple(
                    int(words[1][i:i + 2], 16) for i in (0, 2, 4))
            elif section == "pixels":
                rows.append(line)
    if size != (SIZE, SIZE) or len(rows) != SIZE or any(len(row) != SIZE for row in rows):
        sys.exit(f"{name}: expected {SIZE} rows of {SIZE} pixels")
    try:
        return [[palette[c] for c in row] for row in rows]
    except KeyError as error:
        sys.exit(f"{name}: character {error} is not in the palette")


def icon(base, overlays):
    pixels = read_map(base) if base else [[None] * SIZE for _ in range(SIZE)]
    for overlay in map(read_map, overlays):
        pixels = [[o if o is not None else p for p, o in zip(row, top)] for row, top in zip(pixels, overlay)]
    return pixels


def padded(line):
    return line + b"\0" * (-len(line) % 4)


def bitmap_file(width, height, bit_count, rows, palette=b""):
    """A BMP file of bottom-up rows (already padded)."""
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bit_count, 0, len(rows), 2835, 2835,
                       len(palette) // 4, 0)
    offset = 14 + len(info) + len(palette)
    return struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset) + info + palette + rows


def strip_bitmap(pixels):
    """24 bits; black behind the mask, so that the image lists draw through it."""
    return bitmap_file(len(pixels[0]), len(pixels), 24, b"".join(
        padded(b"".join(bytes((p or (0, 0, 0))[::-1]) for p in row)) for row in reversed(pixels)))


def mask_bitmap(pixels):
    """1 bit: 0 (black) opaque, 1 (white) transparent."""
    rows = b""
    for row in reversed(pixels):
        bits = "".join("1" if p is None else "0" for p in row)
        rows += padded(int(bits, 2).to_bytes(len(bits) // 8, "big"))
    return bitmap_file(len(pixels[0]), len(pixels), 1, rows, palette=bytes((0, 0, 0, 0, 255, 255, 255, 0)))


def png_preview(pixels, scale=8, background=(255, 255, 255)):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join((b"\0" + b"".join(bytes(p or background) * scale for p in row)) * scale for row in pixels)
    header = struct.pack(">IIBBBBB", len(pixels[0]) * scale, len(pixels) * scale, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def main():
    icons = [icon(base, overlays) for base, overlays in STRIP]
    pixels = [sum((i[y] for i in icons), []) for y in range(SIZE)]
    with open(os.path.join(HERE, "icon_strip.bmp"), "wb") as out:
        out.write(strip_bitmap(pixels))
    with open(os.path.join(HERE, "icon_mask.bmp"), "wb") as out:
        out.write(mask_bitmap(pixels))
    if len(sys.argv) == 3 and sys.argv[1] == "--preview":
        with open(sys.argv[2], "wb") as out:
            out.write(png_preview(pixels))


if __name__ == "__main__":
    main()
