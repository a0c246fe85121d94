#!/usr/bin/python3
"""Recordings opened in the page under the names players give them, in
headless Chromium:

  names    recordings named as the module's own folders are (tmp, dev, home,
           proc) play as any other; a bad recording's message names the file
           as the player knows it (UTF-8, spaces, HTML's own characters),
           shown as text

    files_test.py --page DIR --sim DROVANE_SIM TEST...
"""
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_test import Failure, wait_for  # noqa: E402
from runner import run  # noqa: E402

SHORT = "seed 1234\narena 0 0 327 277\ninit\nwait 300\nenter\nkeys R\nwait 300\nkeys -\nwait 200\n"
BAD = "seed 1\ninit\nfly away\n"


def open_file(page, path):
    page.js("document.getElementById('file').hidden = false")
    page.d.find_element("id", "file").send_keys(path)


def test_names(page, sim, args):
    """Each name opened through "Open recording", one after another while the
    last one plays."""
    _, folder = sim.run(SHORT, "--record", "short.run")
    text = open(os.path.join(folder, "short.run"), encoding="utf-8").read()
    want = sim.last_frame(text)
    page.open()
    for i, name in enumerate(("tmp", "dev", "home", "proc", "recording.run")):
        path = os.path.join(page.work, f"good{i}", name)
        os.makedirs(os.path.dirname(path))
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        open_file(page, path)
        try:
            wait_for(f"a recording named {name!r} to play to the desktop's last frame",
                     lambda: page.js("return drovane.running() && drovane.recording()") == text
                     and page.frame()[0] == want, timeout=60, every=0.1)
        except Failure:
            box = page.js("return document.getElementById('ended').hidden ? '' :"
                          " document.getElementById('ended').textContent")
            raise Failure(f"a recording named {name!r} does not play (running: "
                          f"{page.js('return drovane.running()')}; the page says {box.strip()!r})")
    for name in ("utf8-\u540d\u5b57 \u6587\u4ef6.run", "<img src=x onerror=alert(1)> & y.run", "tmp"):
        path = os.path.join(page.work, "bad", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(BAD)
        open_file(page, path)
        why = wait_for(f"the reason {name!r} cannot play", lambda: page.js(
            "return !document.getElementById('ended').hidden &&"
            " document.getElementById('ended-why').textContent"))
        if f"{name} line 3: unknown command 'fly'" not in why:
            raise Failure(f"the page says {why!r} of a bad recording named {name!r}")
        if page.js("return document.querySelector('#ended img')"):
            raise Failure(f"the name {name!r} was read as HTML")
        page.d.find_element("id", "again").click()
        wait_for("a new start", lambda: page.js("return drovane.running()"))


TESTS = {"names": test_names}

if __name__ == "__main__":
    sys.exit(run(TESTS, __doc__))
