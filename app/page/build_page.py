#!/usr/bin/env python3
"""The build's last step for the page: its large icons and its service worker.

    build_page.py PAGE_DIR SW_TEMPLATE [--icon ICON_32_PNG]

With --icon, writes PAGE_DIR/drovane-192.png and drovane-512.png from the
game's 32 x 32 icon, every pixel a sharp square block (x6, x16).  Then
writes PAGE_DIR/sw.js from SW_TEMPLATE with the build's hash and every file
of the page (but sw.js) with the SHA-256 of its bytes, so that a new build
is a new service worker, and one whose files the server does not serve
whole is never cached.  Standard library only; the output depends on the
files alone.
"""
import hashlib
import json
import os
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "web"))
from png_read import read_rgb  # noqa: E402  the tests read PNGs with it too


def read_png(path):
    """(width, height, rows of RGB bytes) of an 8-bit RGB or RGBA PNG."""
    try:
        w, h, rgb = read_rgb(path)
    except (OSError, ValueError, zlib.error) as e:
        raise SystemExit(f"{path}: {e}")
    return w, h, [rgb[y * w * 3:(y + 1) * w * 3] for y in range(h)]


def png(rows, w):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, len(rows), 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_if_changed(path, data):
    if os.path.exists(path) and open(path, "rb").read() == data:
        return
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def main():
    args = sys.argv[1:]
    icon = None
    if "--icon" in args:
        i = args.index("--icon")
        icon = args[i + 1]
        del args[i:i + 2]
    page, template = args
    if icon:
        w, h, rows = read_png(icon)
        for size in (192, 512):
            k = size // w
            if k * w != size or k * h != size:
                raise SystemExit(f"{icon}: {w} x {h} is no whole part of {size}")
            big = [bytes(row[x * 3 + c] for x in range(w) for _ in range(k) for c in range(3))
                   for row in rows for _ in range(k)]
            write_if_changed(os.path.join(page, f"drovane-{size}.png"), png(big, size))
    files = {}
    for name in sorted(os.listdir(page)):
        path = os.path.join(page, name)
        if name == "sw.js" or name.endswith(".tmp") or not os.path.isfile(path):
            continue
        files[name] = hashlib.sha256(open(path, "rb").read()).hexdigest()
    build = hashlib.sha256("".join(f"{n} {d}\n" for n, d in files.items()).encode()).hexdigest()[:16]
    text = open(template, encoding="utf-8").read()
    if "'@BUILD@'" not in text or "{ /* @FILES@ */ }" not in text:
        raise SystemExit(f"{template}: no '@BUILD@' or {{ /* @FILES@ */ }} to fill in")
    text = text.replace("'@BUILD@'", json.dumps(build)).replace("{ /* @FILES@ */ }", json.dumps(files, indent=2))
    write_if_changed(os.path.join(page, "sw.js"), text.encode())


if __name__ == "__main__":
    main()
