#!/usr/bin/python3
"""The page's link.js and replay/link.cpp make the same link of the same
text, each reads the other's back byte for byte, and both refuse a hostile
link with the same reason.

    link_js_test.py LINK_TOOL LINK_JS DROVANE_SIM GOLDEN_DIR
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

tool, link_js, sim, golden = sys.argv[1:5]
here = os.path.dirname(os.path.abspath(__file__))
node = shutil.which("node") or shutil.which("nodejs")
if not node:
    print("FAIL: node is missing (./check installs it)")
    sys.exit(1)
work = tempfile.mkdtemp(prefix="drovane-link-")
failures = []


def fail(what):
    failures.append(what)
    print("FAIL:", what)


def jittered(seconds, jitter, seed):
    """A session in the recorder's shapes, its ticks late by 0..jitter ms."""
    rng = random.Random(seed)
    lines = ["# A Drovane session (Drovane 1.0.0.1), recorded as a drovane-sim script: "
             "drovane-sim FILE or drovane --replay FILE", f"seed {1766426471 + seed}",
             "arena 0 0 327 277", "init", "at 1700", "enter"]
    t = 1700
    for i in range(seconds * 1000 // 30):
        if rng.random() < 0.1:
            lines.append("keys " + rng.choice(["-", "L", "R", "U", "D", "LU", "RD"]))
        t += 30 + rng.randint(0, jitter)
        lines += [f"at {t}", "timer 0"]
        if rng.random() < 0.02:
            lines += [f"at {t + 7}", "timer 1"]
            t += 7
    lines.append("# results: \u751f\u5b58\u65f6\u95f4 6.784 \u79d2, \u6d3b\u52a8\u65f6\u95f4 1.792 "
                 "\u79d2, \u5bfc\u5f39\u6570\u91cf 118 \u679a, \u7edd\u5999\u8eb2\u907f 1\u6b21, "
                 "\u4e8c\u7b49\u5175 (rank 2 of 25)")
    return ("\n".join(lines) + "\n").encode()


try:
    texts = {}
    for name in sorted(os.listdir(golden)):
        if name.endswith(".script"):
            texts[name] = open(os.path.join(golden, name), "rb").read()
            # and the recording drovane-sim makes of it
            rec = os.path.join(work, name + ".rec")
            subprocess.run([sim, "--record", rec, os.path.join(golden, name)],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
            if os.path.exists(rec):
                texts[name + ".run"] = open(rec, "rb").read()
    for jitter in (0, 1, 2, 9):
        texts[f"jitter{jitter}"] = jittered(20, jitter, jitter)
    texts.update({
        "empty": b"", "no-line-end": b"init", "crlf": b"at 30\r\ntimer 0\r\n",
        "bytes": b"a\0b\n\xff\xfe\n\xe7\x94\n", "odd": b"at 030\nat 5\nat 4\nseed -0\narena 1 2 3\nkeys RL\n",
        "big": b"at 999999999999999\ntimer 0\nat 1234567890123456\nseed -999999999999999\n",
    })
    files = []
    for i, (name, text) in enumerate(texts.items()):
        path = os.path.join(work, f"t{i}")
        with open(path, "wb") as f:
            f.write(text)
        files.append((name, path, text))
    for game in (0, 3):
        paths = [p for _, p, _ in files]
        subprocess.run([tool, "encode", ".c", str(game), *paths], check=True, timeout=120)
        subprocess.run([node, os.path.join(here, "link_node.js"), link_js, "encode", ".js",
                        str(game), *paths], check=True, timeout=120)
        subprocess.run([tool, "decode", ".back", *[p + ".js" for p in paths]], check=True, timeout=120)
        subprocess.run([node, os.path.join(here, "link_node.js"), link_js, "decode", ".back",
                        *[p + ".c" for p in paths]], check=True, timeout=120)
        for name, path, text in files:
            c = open(path + ".c", "rb").read()
            js = open(path + ".js", "rb").read()
            if c != js:
                fail(f"{name} (game {game}): link.js made another link than link.cpp:\n  {js[:80]}\n  {c[:80]}")
            for link, by in ((path + ".js", "link.cpp"), (path + ".c", "link.js")):
                back = link + ".back.text"
                if not os.path.exists(back):
                    err = open(link + ".back.error").read() if os.path.exists(link + ".back.error") else "?"
                    fail(f"{name}: {by} cannot read the other's link: {err}")
                elif open(back, "rb").read() != text:
                    fail(f"{name}: {by} read the other's link to another text")
                elif open(link + ".back.game").read() != str(game):
                    fail(f"{name}: {by} read game {open(link + '.back.game').read()}, not {game}")

    # Hostile links: both refuse with the same reason.
    good = open(files[0][1] + ".c").read()
    hostile = ["https://example.org/", "#run=", "run=2.AAAA", "run=1.", "run=1.AB$D",
               "run=1.AB\x01D", good[:len(good) // 2], good[:40] + ("A" if good[40] != "A" else "B") + good[41:],
               "run=1.gICAgICAgIBAAAAAAAA", "run=1.gYCABAAAAAAA", "run=1." + "A" * 2000001]
    rng = random.Random(5)
    alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
    hostile += ["run=1." + "".join(rng.choice(alphabet) for _ in range(rng.randint(0, 90))) for _ in range(200)]
    paths = []
    for i, link in enumerate(hostile):
        path = os.path.join(work, f"h{i}")
        with open(path, "wb") as f:
            f.write(link.encode("latin1"))
        paths.append(path)
    subprocess.run([tool, "decode", ".c", *paths], check=True, timeout=120)
    subprocess.run([node, os.path.join(here, "link_node.js"), link_js, "decode", ".js", *paths],
                   check=True, timeout=120)
    for link, path in zip(hostile, paths):
        got = []
        for side in (".c", ".js"):
            if os.path.exists(path + side + ".error"):
                got.append(open(path + side + ".error", encoding="utf-8").read())
            else:
                got.append("read: " + open(path + side + ".text", "rb").read().hex())
        if got[0] != got[1]:
            fail(f"{link[:50]!r}: link.cpp says {got[0]!r}, link.js {got[1]!r}")
        if len(failures) > 20:
            break
finally:
    shutil.rmtree(work, ignore_errors=True)
if failures:
    sys.exit(1)
print("link.js and link.cpp agree")
