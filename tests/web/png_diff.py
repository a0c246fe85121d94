#!/usr/bin/env python3
"""Compares two PNG files pixel for pixel (8-bit RGB or RGBA, not
interlaced: what drovane-sim's shot writes) with nothing but the standard
library.  Exit 0 when the pictures are the same; 1, saying how they differ,
when not; 2 when a file cannot be read.

  png_diff.py A.png B.png
"""

import os
import sys
import zlib

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "web"))
from png_read import read_rgb  # noqa: E402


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
