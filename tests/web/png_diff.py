#!/usr/bin/env python3
"""Compares two PNG files pixel for pixel (8-bit RGB or RGBA, not
interlaced: what drovane-sim's shot writes) with nothing but the standard
library.  Exit 0 when the pictures are the same; 1, saying how they differ,
when not; 2 when a file cannot be read.

  png_diff.py A.png B.png
"""

import struct
import sys
import zlib


def read_rgb(path):
    """Width, height and the pixels' RGB bytes, row by row (alpha dropped)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None:
        raise ValueError("no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        raise ValueError(f"unsupported PNG form (depth {depth}, colour type {colour})")
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rgb, prev = bytearray(), bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + b) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[x] = (line[x] + pred) & 0xFF
        prev = line
        for x in range(width):
            rgb += line[x * channels:x * channels + 3]
    return width, height, bytes(rgb)


def read_png(path):
    """Width, height and the pixels as rows of (r, g, b) tuples."""
    width, height, rgb = read_rgb(path)
    pixels = [[tuple(rgb[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
              for y in range(height)]
    return width, height, pixels


def main(argv):
    try:
        a, b = read_png(argv[1]), read_png(argv[2])
    except (OSError, ValueError, zlib.error) as e:
        print(f"png_diff: {e}")
        return 2
    if a[:2] != b[:2]:
        print(f"sizes differ: {a[0]} x {a[1]} and {b[0]} x {b[1]}")
        return 1
    diffs = [(x, y) for y in range(a[1]) for x in range(a[0]) if a[2][y][x] != b[2][y][x]]
    if diffs:
        x, y = diffs[0]
        print(f"{len(diffs)} pixels differ; the first at ({x}, {y}): {a[2][y][x]} and {b[2][y][x]}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
