#!/usr/bin/env python3
"""Builds the shell's icons, cursor and bitmaps from the pixel maps in maps/.

A map is a text file: "size W H", optionally "hotspot X Y" (cursors), a
"palette" section of lines "<character> <rrggbb>" or "<character> transparent",
then a "pixels" section of H lines of W characters. Lines starting with "#" are
comments.

Run it after changing a map: python3 make_images.py [--preview DIR]
It rewrites the .ico, .cur and .bmp files beside it; with --preview it also
writes a PNG of every map (scaled up), and of the icon strip, into DIR to look at.
"""

import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
MAPS = os.path.join(HERE, "maps")

# Output file -> the maps it is made of.
ICONS = {
    "quillmere.ico": ["quillmere_16", "quillmere_32"],
    "chat_window.ico": ["chat_window_16", "chat_window_32"],
    "desktop_window.ico": ["desktop_window_16", "desktop_window_32"],
    "activity.ico": ["activity_16", "activity_32"],
}
CURSORS = {"link.cur": "link"}
# Toolbar images side by side; light grey shows the bar through.
STRIPS = {"toolbar.bmp": ["connect", "join", "cut", "copy", "paste"]}
BITMAPS = {"about.bmp": "about"}
TOOLBAR_GREY = (192, 192, 192)
# The image lists' fourteen 16 x 16 icons: each the map and the maps laid over it
# (None is the empty icon). Written as icon_strip.bmp, black behind the mask so
# the lists draw through it, and icon_mask.bmp (1 bit, black where opaque).
ICON_STRIP = [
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
ICON_SIZE = 16


class PixelMap:
    def __init__(self, name):
        self.name = name
        self.width = self.height = 0
        self.hotspot = (0, 0)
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
                    self.width, self.height = int(words[1]), int(words[2])
                elif section is None and words[0] == "hotspot":
                    self.hotspot = (int(words[1]), int(words[2]))
                elif words and words[0] in ("palette", "pixels") and len(words) == 1:
                    section = words[0]
                elif section == "palette":
                    palette[line[0]] = None if words[1] == "transparent" else tuple(
                        int(words[1][i:i + 2], 16) for i in (0, 2, 4))
                elif section == "pixels":
                    rows.append(line)
        if len(rows) != self.height or any(len(row) != self.width for row in rows):
            sys.exit(f"{name}: expected {self.height} rows of {self.width} pixels")
        try:
            # Top row first; None is transparent.
            self.pixels = [[palette[c] for c in row] for row in rows]
        except KeyError as error:
            sys.exit(f"{name}: character {error} is not in the palette")


def bmp_rows_24(pixels, background):
    """Bottom-up rows of BGR, each padded to four bytes."""
    data = b""
    for row in reversed(pixels):
        line = b"".join(bytes((p or background)[::-1]) for p in row)
        data += line + b"\0" * (-len(line) % 4)
    return data


def mask_rows(pixels):
    """Bottom-up rows of the 1-bit mask (1 = transparent), padded to four bytes."""
    data = b""
    for row in reversed(pixels):
        bits = 0
        line = b""
        for x, p in enumerate(row):
            bits = (bits << 1) | (1 if p is None else 0)
            if x % 8 == 7:
                line += bytes((bits,))
                bits = 0
        if len(row) % 8:
            line += bytes((bits << (8 - len(row) % 8),))
        data += line + b"\0" * (-len(line) % 4)
    return data


def icon_image(image):
    """A 32-bit image with alpha and its AND mask, as an icon file holds it."""
    colour = b""
    for row in reversed(image.pixels):
        for p in row:
            colour += bytes((0, 0, 0, 0)) if p is None else bytes((p[2], p[1], p[0], 255))
    header = struct.pack("<IiiHHIIiiII", 40, image.width, image.height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + colour + mask_rows(image.pixels)


def write_icon(path, names):
    images = [PixelMap(n) for n in names]
    blobs = [icon_image(i) for i in images]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for image, blob in zip(images, blobs):
        data += struct.pack("<BBBBHHII", image.width % 256, image.height % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    write(path, data + b"".join(blobs))


def write_cursor(path, name):
    """A monochrome cursor: black, white and transparent pixels only."""
    image = PixelMap(name)
    xor = b""
    for row in reversed(image.pixels):
        bits = 0
        line = b""
        for x, p in enumerate(row):
            bits = (bits << 1) | (1 if p is not None and sum(p) > 384 else 0)
            if x % 8 == 7:
                line += bytes((bits,))
                bits = 0
        xor += line + b"\0" * (-len(line) % 4)
    header = struct.pack("<IiiHHIIiiII", 40, image.width, image.height * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    blob = header + palette + xor + mask_rows(image.pixels)
    data = struct.pack("<HHH", 0, 2, 1)
    data += struct.pack("<BBBBHHII", image.width % 256, image.height % 256, 2, 0, image.hotspot[0],
                        image.hotspot[1], len(blob), 22)
    write(path, data + blob)


def write_bitmap_file(path, pixels, bit_count, rows, palette=b""):
    """A BMP file of bottom-up rows (already padded)."""
    info = struct.pack("<IiiHHIIiiII", 40, len(pixels[0]), len(pixels), 1, bit_count, 0, len(rows), 2835, 2835,
                       len(palette) // 4, 0)
    offset = 14 + len(info) + len(palette)
    write(path, struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset) + info + palette + rows)


def write_bitmap(path, pixels, background):
    write_bitmap_file(path, pixels, 24, bmp_rows_24(pixels, background))


def icon_strip():
    """The strip's pixels: the icons side by side, overlays laid over their base."""
    icons = []
    for base, overlays in ICON_STRIP:
        pixels = PixelMap(base).pixels if base else [[None] * ICON_SIZE for _ in range(ICON_SIZE)]
        for overlay in (PixelMap(name).pixels for name in overlays):
            pixels = [[o if o is not None else p for p, o in zip(row, top)] for row, top in zip(pixels, overlay)]
        if len(pixels) != ICON_SIZE or any(len(row) != ICON_SIZE for row in pixels):
            sys.exit(f"{base}: an icon of the strip is {ICON_SIZE} x {ICON_SIZE} pixels")
        icons.append(pixels)
    return [sum((i[y] for i in icons), []) for y in range(ICON_SIZE)]


def write(path, data):
    with open(os.path.join(HERE, path), "wb") as out:
        out.write(data)


def write_png_preview(path, pixels, scale=8, background=(255, 255, 255)):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b""
    for row in pixels:
        line = b"".join(bytes(p or background) * scale for p in row)
        raw += (b"\0" + line) * scale
    header = struct.pack(">IIBBBBB", len(pixels[0]) * scale, len(pixels) * scale, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                  chunk(b"IEND", b""))


def main():
    for path, names in ICONS.items():
        write_icon(path, names)
    for path, name in CURSORS.items():
        write_cursor(path, name)
    for path, names in STRIPS.items():
        parts = [PixelMap(n).pixels for n in names]
        write_bitmap(path, [sum((part[y] for part in parts), []) for y in range(len(parts[0]))], TOOLBAR_GREY)
    for path, name in BITMAPS.items():
        write_bitmap(path, PixelMap(name).pixels, (255, 255, 255))
    strip = icon_strip()
    write_bitmap("icon_strip.bmp", strip, (0, 0, 0))
    write_bitmap_file("icon_mask.bmp", strip, 1, mask_rows(strip), palette=bytes((0, 0, 0, 0, 255, 255, 255, 0)))
    if len(sys.argv) == 3 and sys.argv[1] == "--preview":
        os.makedirs(sys.argv[2], exist_ok=True)
        for name in sorted(f[:-4] for f in os.listdir(MAPS) if f.endswith(".txt")):
            background = TOOLBAR_GREY if any(name in n for n in STRIPS.values()) else (255, 255, 255)
            write_png_preview(os.path.join(sys.argv[2], name + ".png"), PixelMap(name).pixels, background=background)
        write_png_preview(os.path.join(sys.argv[2], "icon_strip.png"), strip)


if __name__ == "__main__":
    main()
