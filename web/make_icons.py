#!/usr/bin/env python3
# Writes the program's icon into icons/: glandiax.svg (the desktop's and the page's) and
# glandiax-192.png, glandiax-512.png (the installed page's), all from one block picture: a
# "G" in the screen's yellow on its blue, with the answer line's cursor under it. The PNGs
# are written with zlib alone. The result is committed; run this after changing the picture.
import pathlib
import struct
import zlib

# 16 x 16 cells; '#' the letter and the cursor, '.' the background. The margin round them
# keeps the picture inside a maskable icon's safe circle.
PICTURE = """
................
................
.....######.....
....##....##....
...##...........
...##...........
...##...#####...
...##......##...
...##......##...
....##....###...
.....######.#...
................
................
...##########...
................
................
""".split()
BLUE, YELLOW = (0x00, 0x00, 0xAA), (0xFF, 0xFF, 0x55)
COLOURS = {".": BLUE, "#": YELLOW}


def hex_colour(rgb):
    return "#%02x%02x%02x" % rgb


def svg():
    n = len(PICTURE)
    rects = []
    for y, line in enumerate(PICTURE):
        for x, cell in enumerate(line):
            if cell != ".":
                rects.append('<rect x="%d" y="%d" width="1" height="1"/>' % (x, y))
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %d %d" width="%d" height="%d"'
            ' shape-rendering="crispEdges">\n<rect width="%d" height="%d" fill="%s"/>\n'
            '<g fill="%s">%s</g>\n</svg>\n' % (n, n, n * 16, n * 16, n, n, hex_colour(BLUE),
                                              hex_colour(YELLOW), "".join(rects)))


def png(size):
    n = len(PICTURE)
    scale = size // n
    assert scale * n == size, "an icon's size is a whole multiple of the picture"
    raw = bytearray()
    for y in range(size):
        raw.append(0)  # no filter
        line = PICTURE[y // scale]
        for x in range(size):
            raw += bytes(COLOURS[line[x // scale]])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)  # 8-bit RGB
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def main():
    out = pathlib.Path(__file__).resolve().parent / "icons"
    out.mkdir(exist_ok=True)
    (out / "glandiax.svg").write_text(svg(), encoding="ascii")
    for size in (192, 512):
        (out / ("glandiax-%d.png" % size)).write_bytes(png(size))


if __name__ == "__main__":
    main()
