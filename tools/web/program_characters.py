#!/usr/bin/env python3
"""Prints every character the program can draw: those of its texts, read from
its sources, and those its number formats produce.

  tools/web/program_characters.py SOURCE_ROOT > characters.txt

A text is a narrow string literal (outside comments) that holds a non-ASCII
character, whether spelled in UTF-8 or as escaped code page 936 bytes; all of
its characters are taken, its ASCII ones included (the "Enter" of the title,
the "Drovane" of the About box).  The texts' numbers are printed with %d and
%.3lf, so the digits, the point and the minus sign are added.  The output is
sorted, so the font subset made from it is the same from run to run.
"""

import re
import sys
from pathlib import Path

# The folders of the program's own code (not its tests or tools).
FOLDERS = ["app", "game", "render", "res", "replay", "platform/win", "platform/gdi"]
NUMBER_CHARACTERS = "0123456789.-"
SIMPLE_ESCAPES = {"n": 0x0A, "t": 0x09, "r": 0x0D, "a": 0x07, "b": 0x08, "f": 0x0C,
                  "v": 0x0B, "\\": 0x5C, "'": 0x27, '"': 0x22, "?": 0x3F, "0": 0x00}
TOKEN = re.compile(r'//[^\n]*|/\*.*?\*/|(?P<prefix>u8|u|U|L)?R?"(?P<body>(?:\\.|[^"\\\n])*)"'
                   r"|'(?:\\.|[^'\\\n])*'", re.S)


def literal_bytes(body):
    """The bytes of a narrow literal's body: escapes resolved, other
    characters as UTF-8."""
    out, i = bytearray(), 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out += c.encode("utf-8")
            i += 1
            continue
        e = body[i + 1]
        if e == "x":
            m = re.match(r"[0-9A-Fa-f]+", body[i + 2:])
            out.append(int(m.group(0), 16) & 0xFF)
            i += 2 + len(m.group(0))
        elif e in "01234567":
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            out.append(int(m.group(0), 8) & 0xFF)
            i += 1 + len(m.group(0))
        else:
            out.append(SIMPLE_ESCAPES.get(e, ord(e)))
            i += 2
    return bytes(out)


def texts(src):
    for m in TOKEN.finditer(src):
        if m.group("body") is None or m.group("prefix"):
            continue
        data = literal_bytes(m.group("body"))
        if all(b < 0x80 for b in data):
            continue
        try:
            yield data.decode("utf-8")
        except UnicodeDecodeError:
            yield data.decode("gbk")


def main(argv):
    root = Path(argv[1]) if len(argv) > 1 else Path.cwd()
    chars = set(NUMBER_CHARACTERS)
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            for text in texts(path.read_text(encoding="utf-8")):
                chars.update(c for c in text if c >= " ")
    sys.stdout.write("".join(sorted(chars)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
