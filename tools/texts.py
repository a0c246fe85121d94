#!/usr/bin/env python3
"""The program's narrow texts are stored in code page 936 and spelled in the
sources as escaped bytes, each followed by its text in a block comment:

    "\\xBE\\xF8\\xC3\\xEE\\xA3\\xA1" /* 绝妙！ */

A compiler then stores the same bytes whatever its execution character set,
and the comment keeps the text readable.  Adjacent literals form one text
("\\xB0\\xB4" "Enter..." where a hex digit follows an escape); control
characters are shown in the comment as in C ("\\t").  In tests/ and bench/
escaped bytes without a comment are taken as raw bytes (file signatures,
malformed input); everywhere else every escaped non-ASCII byte is a text.

  tools/texts.py            checks every C++ source git tracks: no narrow
                            literal holds a non-ASCII character, and every
                            text's comment is what iconv decodes its bytes to
  tools/texts.py --check F... checks the files F (paths as given)
  tools/texts.py --fix F... rewrites the UTF-8 narrow literals of the files F
                            in that form (then run tools/format.sh)
"""

import re
import subprocess
import sys
from pathlib import Path

SIMPLE_ESCAPES = {"n": 0x0A, "t": 0x09, "r": 0x0D, "a": 0x07, "b": 0x08, "f": 0x0C,
                  "v": 0x0B, "\\": 0x5C, "'": 0x27, '"': 0x22, "?": 0x3F}
SHOWN_ESCAPES = {0x09: "\\t", 0x0A: "\\n", 0x0D: "\\r"}


class Token:
    def __init__(self, kind, start, end, line, prefix="", body=""):
        self.kind, self.start, self.end, self.line = kind, start, end, line
        self.prefix, self.body = prefix, body


def lex(src):
    """Comments, string and character literals and the rest, one token each
    (whitespace is skipped); enough of C++ to find the literals."""
    tokens, i, n, line = [], 0, len(src), 1
    ident = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
    number = re.compile(r"\.?[0-9](?:[eEpP][+-]|[0-9A-Za-z_.'])*")
    while i < n:
        c = src[i]
        if c == "\n":
            line += 1
            i += 1
        elif c.isspace():
            i += 1
        elif src.startswith("//", i):
            j = src.find("\n", i)
            j = n if j < 0 else j
            tokens.append(Token("comment", i, j, line, body=src[i + 2:j]))
            i = j
        elif src.startswith("/*", i):
            j = src.find("*/", i + 2)
            if j < 0:
                raise ValueError(f"line {line}: unterminated comment")
            tokens.append(Token("block", i, j + 2, line, body=src[i + 2:j]))
            line += src.count("\n", i, j)
            i = j + 2
        elif c == '"' or c == "'":
            j = quoted_end(src, i, line)
            tokens.append(Token("string" if c == '"' else "char", i, j, line, body=src[i + 1:j - 1]))
            line += src.count("\n", i, j)
            i = j
        elif m := ident.match(src, i):
            word, j = m.group(), m.end()
            if j < n and src[j] == '"' and word.endswith("R") and word[:-1] in ("", "u8", "u", "U", "L"):
                k = src.find("(", j)
                close = ")" + src[j + 1:k] + '"'
                e = src.find(close, k)
                if k < 0 or e < 0:
                    raise ValueError(f"line {line}: unterminated raw string")
                tokens.append(Token("raw", i, e + len(close), line, word))
                line += src.count("\n", i, e)
                i = e + len(close)
            elif j < n and src[j] in "\"'" and word in ("u8", "u", "U", "L"):
                e = quoted_end(src, j, line)
                tokens.append(Token("string" if src[j] == '"' else "char", i, e, line, word, src[j + 1:e - 1]))
                i = e
            else:
                tokens.append(Token("word", i, j, line))
                i = j
        elif m := number.match(src, i):
            tokens.append(Token("number", i, m.end(), line))
            i = m.end()
        else:
            tokens.append(Token("punct", i, i + 1, line))
            i += 1
    return tokens


def quoted_end(src, i, line):
    quote, j = src[i], i + 1
    while j < len(src) and src[j] != quote:
        if src[j] == "\n":
            raise ValueError(f"line {line}: unterminated literal")
        j += 2 if src[j] == "\\" else 1
    if j >= len(src):
        raise ValueError(f"line {line}: unterminated literal")
    return j + 1


def unescape(body, line):
    """The bytes of a narrow literal's body."""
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
            if not m or len(m.group()) > 2:
                raise ValueError(f"line {line}: hex escape must have one or two digits: {body!r}")
            out.append(int(m.group(), 16))
            i += 2 + len(m.group())
        elif e in "01234567":
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            out.append(int(m.group(), 8))
            i += 1 + len(m.group())
        elif e in SIMPLE_ESCAPES:
            out.append(SIMPLE_ESCAPES[e])
            i += 2
        else:
            raise ValueError(f"line {line}: unknown escape \\{e}")
    return bytes(out)


def decode(data):
    """What iconv makes of bytes in code page 936, or None if they are not."""
    r = subprocess.run(["iconv", "-f", "CP936", "-t", "UTF-8"], input=data, capture_output=True)
    return r.stdout.decode("utf-8") if r.returncode == 0 else None


def shown(text):
    """A text as its comment shows it."""
    return "".join(SHOWN_ESCAPES.get(ord(ch), ch) for ch in text)


def groups(tokens):
    """Runs of adjacent narrow string literals, with the token after each run."""
    i = 0
    while i < len(tokens):
        if tokens[i].kind == "string" and not tokens[i].prefix:
            j = i
            while j + 1 < len(tokens) and tokens[j + 1].kind == "string" and not tokens[j + 1].prefix:
                j += 1
            yield tokens[i:j + 1], tokens[j + 1] if j + 1 < len(tokens) else None
            i = j + 1
        else:
            i += 1


def check_file(path, src):
    faults = []
    raw_allowed = path.startswith(("tests/", "bench/"))
    try:
        tokens = lex(src)
    except ValueError as e:
        return [f"{path}: {e}"]
    for run, after in groups(tokens):
        line = run[0].line
        if any(not t.body.isascii() for t in run):
            faults.append(f"{path}:{line}: a narrow literal holds non-ASCII characters; "
                          "spell it as escaped code page 936 bytes (tools/texts.py --fix)")
            continue
        try:
            data = b"".join(unescape(t.body, t.line) for t in run)
        except ValueError as e:
            faults.append(f"{path}: {e}")
            continue
        if data.isascii():
            continue
        if after is None or after.kind != "block" or src[run[-1].end:after.start].strip():
            if not raw_allowed:
                faults.append(f"{path}:{line}: escaped bytes need their text in a /* */ comment "
                              "right after")
            continue
        comment = after.body.strip()
        text = decode(data)
        if text is None:
            faults.append(f"{path}:{line}: the bytes are not code page 936, yet the comment says "
                          f"/* {comment} */")
        elif comment != shown(text):
            faults.append(f"{path}:{line}: the bytes decode to /* {shown(text)} */, "
                          f"the comment says /* {comment} */")
    return faults


def encode(text):
    """What iconv makes of a text in code page 936."""
    r = subprocess.run(["iconv", "-f", "UTF-8", "-t", "CP936"], input=text.encode("utf-8"),
                       capture_output=True)
    if r.returncode != 0:
        raise ValueError(f"code page 936 cannot hold {text!r}")
    return r.stdout


def escaped(text):
    """A UTF-8 text as one or more narrow literals of its code page 936 bytes."""
    data = encode(text)
    out, prev_hex = ['"'], False
    for b in data:
        ch = chr(b)
        if b >= 0x80 or (b < 0x20 and b not in SHOWN_ESCAPES) or b == 0x7F:
            out.append(f"\\x{b:02X}")
            prev_hex = True
            continue
        if prev_hex and ch in "0123456789abcdefABCDEF":
            out.append('" "')
        out.append(SHOWN_ESCAPES.get(b, "\\" + ch if ch in '\\"' else ch))
        prev_hex = False
    out.append('"')
    return "".join(out)


def fix_file(path):
    src = path.read_text(encoding="utf-8")
    tokens = lex(src)
    edits = []
    for run, after in groups(tokens):
        if all(t.body.isascii() for t in run):
            continue
        data = b"".join(unescape(t.body, t.line) for t in run)
        text = data.decode("utf-8")
        if decode(encode(text)) != text:
            raise ValueError(f"{path}:{run[0].line}: code page 936 does not round-trip {text!r}")
        edits.append((run[0].start, run[-1].end, f"{escaped(text)} /* {shown(text)} */"))
    for start, end, new in reversed(edits):
        src = src[:start] + new + src[end:]
    path.write_text(src, encoding="utf-8")
    return len(edits)


def main(argv):
    if argv[:1] == ["--fix"]:
        for name in argv[1:]:
            print(f"{name}: {fix_file(Path(name))} texts rewritten")
        return 0
    if argv[:1] == ["--check"]:
        root, files = Path.cwd(), argv[1:]
    elif argv:
        print(__doc__, file=sys.stderr)
        return 2
    else:
        root = Path(__file__).resolve().parent.parent
        files = subprocess.run(["git", "-C", str(root), "ls-files", "*.cpp", "*.h"],
                               capture_output=True, text=True, check=True).stdout.split()
    faults = []
    for name in files:
        faults += check_file(name, (root / name).read_text(encoding="utf-8"))
    for f in faults:
        print(f, file=sys.stderr)
    if faults:
        return 1
    print("texts: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
