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

import sys
from pathlib import Path

# The literals are found and their escapes resolved as tools/texts.py, the
# texts' check, does.
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from texts import lex, unescape  # noqa: E402

# The folders of the program's own code (not its tests or tools).
FOLDERS = ["app", "game", "render", "res", "replay", "platform/win", "platform/gdi"]
NUMBER_CHARACTERS = "0123456789.-"


def texts(src):
    for token in lex(src):
        if token.kind != "string" or token.prefix:
            continue
        data = unescape(token.body, token.line)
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
