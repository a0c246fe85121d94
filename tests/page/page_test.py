#!/usr/bin/python3
"""The browser build's page in headless Chromium, driven with real input.

    page_test.py --page DIR --sim DROVANE_SIM [--measure] TEST...

DIR is the built page (build-web/page), served here on 127.0.0.1; the
native drovane-sim replays what the page recorded.  Keys, clicks and
touches are the browser's own input events (the DevTools protocol's
Input.dispatch*), so they pass through the page as a player's would.  Every
wait is a bounded poll on a condition.  TESTS: title game about touch
resize hidden gamepad replay; --measure prints the page's figures.
"""
import argparse
import base64
import functools
import http.server
import json
import math
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chromium.remote_connection import ChromiumRemoteConnection

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from png_diff import read_rgb  # noqa: E402

W, H = 327, 277
SOON = 20.0  # seconds: the bound of every wait for something that must happen


class Failure(Exception):
    pass


def wait_for(what, cond, timeout=SOON, every=0.02):
    deadline = time.monotonic() + timeout
    while True:
        got = cond()
        if got:
            return got
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(every)


def rgb_of_rgba(rgba):
    return bytes(b for i, b in enumerate(rgba) if i % 4 != 3)


def differing(a, b, w):
    n = sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])
    first = next((i // 3 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3]), None)
    return n, None if first is None else (first % w, first // w)


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


class Page:
    """The page in a headless Chromium of its own, with a download folder."""

    def __init__(self, folder, work, width=1000, height=800):
        self.work = work
        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Handler, directory=folder))
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.downloads = os.path.join(work, "downloads")
        os.makedirs(self.downloads, exist_ok=True)
        # The browser and chromedriver are started here and reached at
        # 127.0.0.1 by address: chromedriver would reach a browser it started
        # itself, and selenium its own chromedriver, as "localhost", which a
        # fresh system without an /etc/hosts cannot resolve.
        self.browser = None
        self.chromedriver = None
        self.d = None
        try:
            profile = os.path.join(work, "profile")
            chromium = shutil.which("chromium") or "/usr/bin/chromium"
            self.browser = subprocess.Popen(
                [chromium, "--headless=new", "--no-sandbox", "--disable-gpu",
                 "--disable-dev-shm-usage", "--force-device-scale-factor=1",
                 "--force-color-profile=srgb", f"--window-size={width},{height}",
                 "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                 "--no-first-run", "--no-default-browser-check", f"--user-data-dir={profile}",
                 "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
                 "about:blank"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            active = os.path.join(profile, "DevToolsActivePort")

            def devtools_port():
                try:
                    with open(active) as f:
                        first = f.readline().strip()
                    return int(first) if first.isdigit() else None
                except OSError:
                    return None
            devtools = wait_for("the browser's DevTools port", devtools_port)
            with socket.socket() as probe:
                probe.bind(("127.0.0.1", 0))
                port = probe.getsockname()[1]
            driver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
            self.chromedriver = subprocess.Popen([driver, f"--port={port}"],
                                                 stdout=subprocess.DEVNULL,
                                                 stderr=subprocess.DEVNULL)

            def listening():
                with socket.socket() as s:
                    return s.connect_ex(("127.0.0.1", port)) == 0
            wait_for("chromedriver to listen", listening)
            o = Options()
            o.debugger_address = f"127.0.0.1:{devtools}"
            self.d = webdriver.Remote(
                command_executor=ChromiumRemoteConnection(f"http://127.0.0.1:{port}", "goog",
                                                          "chrome", ignore_proxy=True),
                options=o)
            # The browser runs on this machine: a file input takes a local path.
            self.d._is_remote = False
            self.d.set_script_timeout(SOON)
            self.cdp("Browser.setDownloadBehavior", behavior="allow", downloadPath=self.downloads)
        except BaseException:
            self.close()
            raise

    def close(self):
        try:
            if self.d:
                self.d.quit()
        except Exception:
            pass
        finally:
            self.server.shutdown()
            for p in (self.chromedriver, self.browser):
                if p is None:
                    continue
                p.terminate()
                try:
                    p.wait(timeout=SOON)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()

    def cdp(self, cmd, **params):
        return self.d.execute("executeCdpCommand", {"cmd": cmd, "params": params})["value"]

    def js(self, script, *args):
        return self.d.execute_script(script, *args)

    def open(self, before=None, query=""):
        if before:
            self.cdp("Page.addScriptToEvaluateOnNewDocument", source=before)
        self.d.get(self.url + query)
        wait_for("the page's first frame", lambda: self.js(
            "return !!(window.drovane && drovane.stats().presents.length > 0)"))

    # --- input, as the browser's own events

    KEYS = {
        "Enter": ("Enter", "Enter", 13, "\r"),
        "Escape": ("Escape", "Escape", 27, ""),
        "ArrowLeft": ("ArrowLeft", "ArrowLeft", 37, ""),
        "ArrowUp": ("ArrowUp", "ArrowUp", 38, ""),
        "ArrowRight": ("ArrowRight", "ArrowRight", 39, ""),
        "ArrowDown": ("ArrowDown", "ArrowDown", 40, ""),
    }

    def key_down(self, name):
        key, code, vk, text = self.KEYS[name]
        p = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
             "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk}
        if text:
            p["text"] = text
        self.cdp("Input.dispatchKeyEvent", **p)

    def key_up(self, name):
        key, code, vk, _ = self.KEYS[name]
        self.cdp("Input.dispatchKeyEvent", type="keyUp", key=key, code=code,
                 windowsVirtualKeyCode=vk, nativeVirtualKeyCode=vk)

    def press(self, name):
        self.key_down(name)
        self.key_up(name)

    def canvas_point(self, gx, gy):
        """The viewport's CSS point over game pixel (gx, gy), at its centre."""
        r = self.js("const r = document.getElementById('drovane').getBoundingClientRect();"
                    "return [r.left, r.top, r.width, r.height];")
        return r[0] + (gx + 0.5) * r[2] / W, r[1] + (gy + 0.5) * r[3] / H

    def click(self, x, y, button="left"):
        for t in ("mousePressed", "mouseReleased"):
            self.cdp("Input.dispatchMouseEvent", type=t, x=x, y=y, button=button, clickCount=1)

    # --- what the page shows and recorded

    def frame(self, selector="#drovane"):
        """The canvas's picture (its RGB pixels at 1x) and, taken in the same
        instant, the recording."""
        got = self.js("""
            const c = document.querySelector(arguments[0]).picture;
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let s = '';
            for (let i = 0; i < d.length; i += 0x8000)
              s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
            return [btoa(s), drovane.recording(), c.width, c.height];""", selector)
        return rgb_of_rgba(base64.b64decode(got[0])), got[1], got[2], got[3]

    def recording(self):
        return self.js("return drovane.recording()")

    def presents(self):
        return self.js("return drovane.stats().presents.length")


class Sim:
    def __init__(self, path, work):
        self.path = os.path.abspath(path)
        self.work = work
        self.n = 0

    def run(self, script, *options):
        """Runs a script; its trace's lines (JSON) and the folder it ran in."""
        self.n += 1
        folder = os.path.join(self.work, f"sim{self.n}")
        os.makedirs(folder)
        with open(os.path.join(folder, "in.run"), "w", encoding="utf-8") as f:
            f.write(script)
        p = subprocess.run([self.path, *options, "in.run"], cwd=folder, capture_output=True,
                           text=True, timeout=120)
        if p.returncode != 0:
            raise Failure(f"drovane-sim failed ({p.returncode}): {p.stderr.strip()}")
        return p.stdout.splitlines(), folder

    def last_frame(self, script):
        _, folder = self.run(script.rstrip("\n") + "\nshot last.png\n")
        w, h, rgb = read_rgb(os.path.join(folder, "last.png"))
        return rgb


def expect_same(what, got, want):
    if got != want:
        n, first = differing(got, want, W)
        raise Failure(f"{what}: {n} pixels differ from drovane-sim's frame (the first at {first})")


def results(text):
    return [line for line in text.splitlines() if line.startswith("# results:")]


def menu_shown(page):
    """The system menu stands at the client's top-left on the face colour."""
    rgb = page.frame()[0]
    face = sum(1 for y in range(2, 40) for x in range(2, 60)
               if rgb[(y * W + x) * 3:(y * W + x) * 3 + 3] == b"\xc0\xc0\xc0")
    return face > 500


def menu_highlight(page):
    """Some item of the open menu is highlighted (the highlight's blue)."""
    rgb = page.frame()[0]
    return sum(1 for y in range(2, 70) for x in range(2, 60)
               if rgb[(y * W + x) * 3:(y * W + x) * 3 + 3] == b"\x00\x00\x80") > 100


def last_keys(text):
    held = [line.split()[1] for line in text.splitlines() if line.startswith("keys ")]
    return held[-1] if held else None


def events(text, word):
    return sum(1 for line in text.splitlines() if line.split()[:1] == [word])


# --- the tests

def test_title(page, sim, args):
    """The first frame (the title screen) is drovane-sim's, pixel for pixel."""
    page.open()
    rgb, rec, w, h = page.frame()
    if (w, h) != (W, H):
        raise Failure(f"the canvas is {w} x {h}")
    if not re.search(r"^seed \d+$", rec, re.M):
        raise Failure("the recording has no seed line:\n" + rec[:300])
    expect_same("the title frame", rgb, sim.last_frame(rec))
    # The page's title and icon are the game's: its window's caption and the
    # 32 x 32 image of its icon.
    title, icon = page.js("return [document.title, document.querySelector('link[rel=icon]').href]")
    if title != "\u98de\u884c\u5458\u7b49\u7ea7\u8003\u8bd5" and "Drovane" not in title:
        raise Failure(f"the page's title is {title!r}")
    if not icon.startswith("data:image/png;base64,"):
        raise Failure(f"the page's icon is {icon[:60]!r}, not the game's")
    # The browser keeps its own keys; the game's keys do not scroll the page
    # or zoom it.
    kept = page.js("""
        const cases = [['F5', 'F5', {}], ['F11', 'F11', {}], ['w', 'KeyW', {ctrlKey: true}],
                       ['r', 'KeyR', {ctrlKey: true}], ['F4', 'F4', {altKey: true}],
                       ['l', 'KeyL', {ctrlKey: true}], ['ArrowUp', 'ArrowUp', {}],
                       [' ', 'Space', {}], ['=', 'Equal', {ctrlKey: true}]];
        return cases.map(([key, code, mods]) => {
          const e = new KeyboardEvent('keydown', {key, code, cancelable: true, bubbles: true, ...mods});
          window.dispatchEvent(e);
          window.dispatchEvent(new KeyboardEvent('keyup', {key, code, bubbles: true, ...mods}));
          return [key, e.defaultPrevented];
        });""")
    want = [["F5", False], ["F11", False], ["w", False], ["r", False], ["F4", False],
            ["l", False], ["ArrowUp", True], [" ", True], ["=", True]]
    if kept != want:
        raise Failure(f"keys kept from the browser (key, prevented): {kept}, want {want}")


def test_end(page, sim, args):
    """Esc ends the program: the page says so and starts it again, with a
    new seed; the system menu's Close does the same."""
    page.open()
    seed = re.search(r"^seed (\d+)$", page.recording(), re.M).group(1)
    page.press("Escape")
    wait_for("the page to say the program ended", lambda: page.js(
        "return !document.getElementById('ended').hidden && !drovane.running()"))
    page.d.find_element("id", "again").click()
    wait_for("a new start", lambda: page.js("return drovane.running()") and re.search(
        r"^seed (\d+)$", page.recording(), re.M))
    again = re.search(r"^seed (\d+)$", page.recording(), re.M).group(1)
    if again == seed:
        raise Failure(f"the new start has the old seed {seed}")
    wait_for("the new start's first frame", lambda: page.presents() > 0)
    x, y = page.canvas_point(W // 2, H // 2)
    page.click(x, y, "right")
    page.press("ArrowDown")  # Move, greyed: Enter leaves the menu open
    page.press("Enter")
    page.press("ArrowDown")  # Close
    page.press("Enter")
    wait_for("Close to end the program", lambda: page.js("return !drovane.running()"))


def play_to_results(page):
    """Plays a game with the keyboard: Enter, arrows held, a pause, Enter
    again, then waits for the explosion and the results screen."""
    page.press("Enter")
    wait_for("the game to start", lambda: events(page.recording(), "timer") > 3)
    page.key_down("ArrowRight")
    start = page.presents()
    wait_for("ticks with Right held", lambda: page.presents() > start + 5)
    page.key_up("ArrowRight")
    page.key_down("ArrowUp")
    page.key_down("ArrowLeft")
    start = page.presents()
    wait_for("ticks with Up and Left held", lambda: page.presents() > start + 5)
    page.key_up("ArrowUp")
    page.key_up("ArrowLeft")
    page.press("Enter")  # pause
    enters = events(page.recording(), "enter")
    page.press("Enter")  # resume
    wait_for("the resume", lambda: events(page.recording(), "enter") > enters)
    wait_for("the results of the game", lambda: results(page.recording()), timeout=120)
    # The results screen has been drawn once its comment is written; let the
    # frames settle on it.
    return wait_for("the results screen to stay", lambda: _settled(page), timeout=SOON)


def _settled(page):
    a = page.frame()
    b = page.frame()
    return a if a[0] == b[0] and a[1] == b[1] else None


def test_game(page, sim, args):
    """A game played with real keys: its downloaded recording, replayed by the
    native drovane-sim, gives the results the page showed and its last frame."""
    page.open()
    rgb, rec, _, _ = play_to_results(page)
    if "keys R" not in rec or "keys UL" not in rec and "keys LU" not in rec:
        raise Failure("the held arrows are not in the recording")
    page.d.find_element("id", "save").click()
    path = wait_for("the downloaded recording", lambda: next(
        (os.path.join(page.downloads, f) for f in os.listdir(page.downloads)
         if f.endswith(".run")), None))
    saved = wait_for("the download to finish", lambda: (
        open(path, encoding="utf-8").read() if os.path.getsize(path) > 0 else None))
    # The session went on while it downloaded (the message timer never stops):
    # what was saved continues what the results screen was taken with.
    if not saved.startswith(rec):
        raise Failure("the downloaded recording does not continue drovane.recording()")
    expect_same("the results screen", rgb, sim.last_frame(rec))
    expect_same("the results screen after the download", page.frame()[0], sim.last_frame(saved))
    # The native game's own results for the same events: the page's comments.
    _, folder = sim.run(saved, "--record", "again.run")
    again = open(os.path.join(folder, "again.run"), encoding="utf-8").read()
    if results(again) != results(saved):
        raise Failure(f"native results {results(again)} != the page's {results(saved)}")


def about_shown(page):
    return page.js("const d = document.querySelector('.dialog'); return d && !d.hidden")


def open_about(page, x, y, what):
    """Opens the About box from the system menu of a right click at (x, y):
    the menu opens at the top-left, and its last item is About."""
    page.click(x, y, "right")
    page.press("ArrowUp")
    page.press("Enter")
    wait_for(what, lambda: about_shown(page))


def test_about(page, sim, args):
    """Right click, the About item, Enter: the game runs on behind the box,
    and afterwards the keys reach the game again."""
    page.open()
    page.press("Enter")
    wait_for("the game to start", lambda: events(page.recording(), "timer") > 3)
    x, y = page.canvas_point(W // 2, H // 2)
    open_about(page, x, y, "the About box")
    title = page.js("return document.querySelector('.dialog .caption span').textContent")
    if "Drovane" not in title:
        raise Failure(f"the About box's caption is {title!r}")
    box = page.js("const r = document.querySelector('.dialog').getBoundingClientRect();"
                  "const c = document.getElementById('drovane').getBoundingClientRect();"
                  "return [r.left + r.width / 2, c.left + c.width / 2]")
    if abs(box[0] - box[1]) > 1:
        raise Failure(f"the About box is not centred over the game: {box}")
    # Its picture is the desktop's About box, pixel for pixel: the page drew
    # only its caption bar.
    if args.about:
        ppm = os.path.join(page.work, "about.ppm")
        subprocess.run([args.about, ppm], check=True, timeout=60,
                       env={**os.environ, "SDL_VIDEODRIVER": "dummy", "ASAN_OPTIONS": "detect_leaks=0"})
        data = open(ppm, "rb").read()
        head = data.split(b"\n", 3)
        aw, ah = map(int, head[1].split())
        want = head[3]
        got, _, w, h = page.frame(".dialog canvas")
        if (w, h) != (aw, ah):
            raise Failure(f"the About box is {w} x {h}, the desktop's {aw} x {ah}")
        if got != want:
            n, first = differing(got, want, w)
            raise Failure(f"the About box: {n} pixels differ from the desktop's (first at {first})")
    ticks = events(page.recording(), "timer")
    wait_for("ticks behind the About box", lambda: events(page.recording(), "timer") > ticks + 3
             or results(page.recording()))
    page.press("Enter")
    wait_for("the About box to close", lambda: page.js("return !document.querySelector('.dialog')"))
    enters = events(page.recording(), "enter")
    page.press("Enter")
    wait_for("Enter to reach the game after the About box",
             lambda: events(page.recording(), "enter") > enters)
    rgb, rec, _, _ = page.frame()
    expect_same("the game after the About box", rgb, sim.last_frame(rec))
    # The caption bar's close button closes the box as the desktop's does.
    open_about(page, x, y, "the About box again")
    page.d.find_element("css selector", ".dialog .caption-close").click()
    wait_for("the close button to close the About box",
             lambda: page.js("return !document.querySelector('.dialog')"))
    if not page.js("return drovane.running()"):
        raise Failure("closing the About box ended the program")


def test_touch(page, sim, args):
    """On a touch screen the D-pad shows outside the playfield, holds the
    arrows while touched (two at once on a diagonal) and Enter starts."""
    page.cdp("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    page.cdp("Emulation.setEmitTouchEventsForMouse", enabled=False)
    page.open()
    if not page.js("return matchMedia('(pointer: coarse)').matches"):
        raise Failure("touch emulation gives no coarse pointer")
    pad = page.js("const r = document.getElementById('dpad').getBoundingClientRect();"
                  "const e = document.getElementById('enter').getBoundingClientRect();"
                  "const c = document.getElementById('drovane').getBoundingClientRect();"
                  "return [r.left, r.top, r.width, r.height, e.left + e.width / 2,"
                  " e.top + e.height / 2, e.width, e.height, c.left, c.top, c.right, c.bottom]")
    if pad[2] < 48 or pad[6] < 48 or pad[7] < 48:
        raise Failure(f"touch targets smaller than 48 CSS px: {pad}")
    overlap = not (pad[0] + pad[2] <= pad[8] or pad[0] >= pad[10] or pad[1] + pad[3] <= pad[9]
                   or pad[1] >= pad[11])
    if overlap:
        raise Failure(f"the D-pad lies over the playfield: {pad}")

    def touch(kind, points):
        page.cdp("Input.dispatchTouchEvent", type=kind,
                 touchPoints=[{"x": px, "y": py, "id": i} for i, (px, py) in enumerate(points)])

    touch("touchStart", [(pad[4], pad[5])])
    touch("touchEnd", [])
    wait_for("Enter from the touch button", lambda: events(page.recording(), "enter") >= 1)
    cx, cy = pad[0] + pad[2] / 2, pad[1] + pad[3] / 2
    touch("touchStart", [(pad[0] + pad[2] - 10, cy)])  # right
    wait_for("Right held by touch", lambda: "keys R" in page.recording())
    touch("touchMove", [(pad[0] + pad[2] - 15, pad[1] + 15)])  # up and right
    wait_for("a diagonal held by touch", lambda: re.search(r"^keys (RU|UR)$", page.recording(), re.M))
    touch("touchEnd", [])
    wait_for("the arrows let go", lambda: last_keys(page.recording()) == "-")
    touch("touchStart", [(pad[0] + 10, cy), (cx, pad[1] + pad[3] - 10)])  # two fingers
    wait_for("two fingers holding Left and Down",
             lambda: re.search(r"^keys LD$", page.recording(), re.M))
    touch("touchEnd", [])
    # The menu button opens the system menu.
    m = page.js("const r = document.getElementById('menu').getBoundingClientRect();"
                "return [r.left + r.width / 2, r.top + r.height / 2, r.width, r.height]")
    if m[2] < 48 or m[3] < 48:
        raise Failure(f"the menu button is smaller than 48 CSS px: {m}")
    touch("touchStart", [(m[0], m[1])])
    touch("touchEnd", [])
    wait_for("the menu button to open the system menu", lambda: menu_shown(page))


def test_resize(page, sim, args):
    """The picture is at the largest whole scale that fits, in device pixels,
    and refits when the viewport changes; Ctrl+- steps down and is remembered."""
    page.open()
    k1 = page.js("return drovane.scale()")
    page.d.set_window_size(1400, 1200)
    wait_for("a larger scale", lambda: page.js("return drovane.scale()") > k1)
    k2 = page.js("return drovane.scale()")
    size = page.js("const r = document.getElementById('drovane').getBoundingClientRect();"
                   "return [r.width * devicePixelRatio, r.height * devicePixelRatio]")
    if size != [W * k2, H * k2]:
        raise Failure(f"at scale {k2} the canvas covers {size} device pixels")
    inner = page.js("return [innerWidth * devicePixelRatio, innerHeight * devicePixelRatio]")
    if W * (k2 + 1) <= inner[0] and H * (k2 + 1) <= inner[1] - 60:
        raise Failure(f"scale {k2} is not the largest that fits {inner}")
    page.cdp("Input.dispatchKeyEvent", type="rawKeyDown", key="-", code="Minus",
             windowsVirtualKeyCode=189, modifiers=2)
    page.cdp("Input.dispatchKeyEvent", type="keyUp", key="-", code="Minus",
             windowsVirtualKeyCode=189, modifiers=2)
    wait_for("Ctrl+- to step down", lambda: page.js("return drovane.scale()") == k2 - 1)
    if page.js("return localStorage.getItem('drovane.scale')") != str(k2 - 1):
        raise Failure("the chosen scale is not remembered")
    page.d.refresh()
    wait_for("the remembered scale after a reload", lambda: page.js(
        "return window.drovane && drovane.scale()") == k2 - 1)
    page.d.set_window_size(700, 600)
    wait_for("a smaller scale", lambda: page.js("return drovane.scale()") < k2 - 1)
    # Ctrl+0: back to the largest that fits, and nothing remembered.
    page.d.set_window_size(1400, 1200)
    wait_for("the remembered scale again", lambda: page.js("return drovane.scale()") == k2 - 1)
    page.cdp("Input.dispatchKeyEvent", type="rawKeyDown", key="0", code="Digit0",
             windowsVirtualKeyCode=48, modifiers=2)
    page.cdp("Input.dispatchKeyEvent", type="keyUp", key="0", code="Digit0",
             windowsVirtualKeyCode=48, modifiers=2)
    wait_for("Ctrl+0 to go back to the largest scale", lambda: page.js("return drovane.scale()") == k2)
    if page.js("return localStorage.getItem('drovane.scale')") is not None:
        raise Failure("Ctrl+0 left a scale remembered")


def test_fullscreen(page, sim, args):
    """The Fullscreen button and Alt+Enter fill the screen with the game at
    the largest whole scale that fits it, and back."""
    page.open()
    k = page.js("return drovane.scale()")
    page.d.find_element("id", "fullscreen").click()
    wait_for("fullscreen from the button", lambda: page.js("return !!document.fullscreenElement"))
    wait_for("the refit to the screen", lambda: page.js(
        "const r = document.getElementById('drovane').getBoundingClientRect();"
        "return r.width * devicePixelRatio === 327 * drovane.scale() &&"
        " Math.floor(Math.min(innerWidth * devicePixelRatio / 327,"
        " innerHeight * devicePixelRatio / 277)) === drovane.scale()"))
    page.press("Escape")  # the browser leaves fullscreen; the game gets Esc too
    page.open()
    page.cdp("Input.dispatchKeyEvent", type="keyDown", key="Enter", code="Enter",
             windowsVirtualKeyCode=13, modifiers=1, text="\r")
    page.cdp("Input.dispatchKeyEvent", type="keyUp", key="Enter", code="Enter",
             windowsVirtualKeyCode=13, modifiers=1)
    wait_for("fullscreen from Alt+Enter", lambda: page.js("return !!document.fullscreenElement"))
    if events(page.recording(), "enter"):
        raise Failure("Alt+Enter reached the game as Enter")
    page.cdp("Input.dispatchKeyEvent", type="keyDown", key="Enter", code="Enter",
             windowsVirtualKeyCode=13, modifiers=1, text="\r")
    page.cdp("Input.dispatchKeyEvent", type="keyUp", key="Enter", code="Enter",
             windowsVirtualKeyCode=13, modifiers=1)
    wait_for("Alt+Enter to leave fullscreen", lambda: page.js("return !document.fullscreenElement"))
    wait_for("the window's scale again", lambda: page.js("return drovane.scale()") == k)


def test_hidpi(page, sim, args):
    """At 1.5 and 2 device pixels to the CSS pixel the scale is counted in
    device pixels and every game pixel shows as a sharp k x k block of its
    colour on the screen (a screenshot at device resolution)."""
    page.open()
    for dpr, width, height in ((2, 900, 800), (1.5, 1000, 760), (1, 1000, 800)):
        page.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height,
                 deviceScaleFactor=dpr, mobile=False)
        wait_for(f"the page at {dpr} device pixels a CSS pixel",
                 lambda: page.js("return devicePixelRatio") == dpr)
        page.js("window.dispatchEvent(new Event('resize'))")
        r = page.js("const r = document.getElementById('drovane').getBoundingClientRect();"
                    "return [r.left, r.top, r.width, r.height, drovane.scale(),"
                    " document.getElementById('stage').getBoundingClientRect().height]")
        k = r[4]
        # Layout keeps positions in 64ths of a CSS pixel: within that of whole
        # device pixels, the screenshot below decides.
        if any(abs(v * dpr - want) > 0.05 for v, want in zip(r[2:4], (W * k, H * k))):
            raise Failure(f"at {dpr}: scale {k}, the canvas covers {r[2] * dpr} x {r[3] * dpr}")
        if any(abs(v * dpr - round(v * dpr)) > 0.05 for v in r[:2]):
            raise Failure(f"at {dpr}: the canvas starts between device pixels ({r[0]}, {r[1]})")
        if k != max(1, min(int(width * dpr // W), int(r[5] * dpr // H))):
            raise Failure(f"at {dpr}: scale {k} is not the largest that fits")
        check_blocks(page, "#drovane", 150, 60, 12, dpr, k)
    # The About box too, at 2 device pixels a CSS pixel.
    page.cdp("Emulation.setDeviceMetricsOverride", width=900, height=800, deviceScaleFactor=2,
             mobile=False)
    wait_for("the page at 2 device pixels a CSS pixel", lambda: page.js("return devicePixelRatio") == 2)
    page.js("window.dispatchEvent(new Event('resize'))")
    x, y = page.canvas_point(W // 2, H // 2)
    open_about(page, x, y, "the About box")
    check_blocks(page, ".dialog canvas", 20, 10, 40, 2, page.js("return drovane.scale()"))


def check_blocks(page, selector, gx, gy, n, dpr, k):
    """An n x n patch of a window's picture from (gx, gy), as the screen shows
    it at device resolution: each pixel one sharp k x k block of its colour."""
    r = page.js("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                "return [r.left, r.top]", selector)
    # The clip's corner is taken whole, from a whole CSS pixel.
    x0, y0 = r[0] + gx * k / dpr, r[1] + gy * k / dpr
    cx, cy = math.floor(x0), math.floor(y0)
    ox, oy = round((x0 - cx) * dpr), round((y0 - cy) * dpr)
    side = math.ceil(n * k / dpr) + 1
    shot = page.cdp("Page.captureScreenshot", format="png", captureBeyondViewport=False,
                    clip={"x": cx, "y": cy, "width": side, "height": side, "scale": 1})
    path = os.path.join(page.work, "patch.png")
    with open(path, "wb") as f:
        f.write(base64.b64decode(shot["data"]))
    sw, sh, screen = read_rgb(path)
    rgb, _, pw, _ = page.frame(selector)
    if (sw, sh) != (round(side * dpr), round(side * dpr)):
        raise Failure(f"at {dpr}: a clip of {side} CSS pixels is {sw} x {sh} device pixels")
    # The exact values are the picture's, compared elsewhere; the screen's
    # compositing may round a dark grey by one step.
    for by in range(n):
        for bx in range(n):
            want = rgb[((gy + by) * pw + gx + bx) * 3:][:3]
            block = {screen[((oy + by * k + y) * sw + ox + bx * k + x) * 3:][:3]
                     for y in range(k) for x in range(k)}
            if len(block) != 1:
                raise Failure(f"at {dpr}: {selector}'s pixel ({gx + bx}, {gy + by}) is not one "
                              f"sharp {k} x {k} block on the screen: "
                              f"{sorted(c.hex() for c in block)}")
            got = block.pop()
            if any(abs(g - w) > 1 for g, w in zip(got, want)):
                raise Failure(f"at {dpr}: {selector}'s pixel ({gx + bx}, {gy + by}) shows as "
                              f"{got.hex()}, not {want.hex()} (scale {k})")


HIDE = """
let hidden = false;
Object.defineProperty(document, 'visibilityState', { get: () => hidden ? 'hidden' : 'visible' });
Object.defineProperty(document, 'hidden', { get: () => hidden });
window.setPageHidden = (h) => { hidden = h; document.dispatchEvent(new Event('visibilitychange')); };
"""


def test_hidden(page, sim, args):
    """A hidden page pauses a running game through its Enter command, as
    minimising does on the desktop; Enter resumes it."""
    page.open(before=HIDE)
    page.press("Enter")
    wait_for("the game to start", lambda: events(page.recording(), "timer") > 3)
    page.js("setPageHidden(true)")
    wait_for("the pause", lambda: events(page.recording(), "enter") == 2)
    ticks = events(page.recording(), "timer")
    page.js("setPageHidden(false)")
    page.press("Enter")
    wait_for("the game to resume", lambda: events(page.recording(), "enter") == 3
             and events(page.recording(), "timer") > ticks + 3 or results(page.recording()))


PAD = """
window.testPad = { index: 0, id: 'test pad', connected: true, mapping: 'standard',
  axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
navigator.getGamepads = () => [window.testPad];
"""


def test_gamepad(page, sim, args):
    """A controller (a stand-in for navigator.getGamepads): A starts the game,
    the left stick steers past half its travel, the D-pad steers."""
    page.open(before=PAD)
    polls = lambda: page.presents()  # noqa: E731
    page.js("testPad.buttons[0].pressed = true")
    wait_for("A to start the game", lambda: events(page.recording(), "enter") == 1)
    page.js("testPad.buttons[0].pressed = false")
    wait_for("ticks", lambda: events(page.recording(), "timer") > 3)
    page.js("testPad.axes[0] = 0.4")
    start = polls()
    wait_for("ticks with the stick below half", lambda: polls() > start + 4)
    if "keys R" in page.recording():
        raise Failure("the stick held Right below half its travel")
    page.js("testPad.axes[0] = 0.75")
    wait_for("the stick to hold Right", lambda: "keys R" in page.recording())
    page.js("testPad.axes[0] = 0; testPad.buttons[12].pressed = true")
    wait_for("the D-pad to hold Up", lambda: re.search(r"^keys U$", page.recording(), re.M))
    page.js("testPad.buttons[12].pressed = false")
    # B closes the system menu (and does nothing on the game itself).
    before, _, _, _ = page.frame()
    x, y = page.canvas_point(W // 2, H // 2)
    page.click(x, y, "right")
    wait_for("the system menu", lambda: menu_shown(page))
    page.js("testPad.buttons[1].pressed = true")
    wait_for("B to close the menu", lambda: not menu_shown(page))
    page.js("testPad.buttons[1].pressed = false")
    # The menu again, its About item by the D-pad and A; B closes the box.
    page.click(x, y, "right")
    wait_for("the system menu", lambda: menu_shown(page))
    page.js("testPad.buttons[12].pressed = true")  # up: from no highlight to the last item
    wait_for("the D-pad's Up to highlight About", lambda: menu_highlight(page))
    page.js("testPad.buttons[12].pressed = false")
    page.js("testPad.buttons[0].pressed = true")
    wait_for("A to open the About box", lambda: about_shown(page))
    page.js("testPad.buttons[0].pressed = false")
    ticks = events(page.recording(), "timer")
    wait_for("a tick between", lambda: events(page.recording(), "timer") > ticks
             or results(page.recording()))
    page.js("testPad.buttons[1].pressed = true")
    wait_for("B to close the About box", lambda: page.js("return !document.querySelector('.dialog')"))
    page.js("testPad.buttons[1].pressed = false")
    # Back is Esc: the program ends.
    page.js("testPad.buttons[8].pressed = true")
    wait_for("Back to end the program", lambda: page.js("return !drovane.running()"))


def test_replay(page, sim, args):
    """A recording made outside the page (drovane-sim --record, the desktop's
    format) opened in the page plays to the desktop's last frame; a file
    dropped on the page plays too, and a bad one says why."""
    script = "seed 1234\narena 0 0 327 277\ninit\nwait 500\nenter\nkeys R\nwait 600\nkeys U\n" \
             "wait 400\nkeys -\nwait 20000\n"
    _, folder = sim.run(script, "--record", "desk.run")
    path = os.path.join(folder, "desk.run")
    desk = open(path, encoding="utf-8").read()
    want = sim.last_frame(desk)
    page.open()
    page.js("document.getElementById('file').hidden = false")
    page.d.find_element("id", "file").send_keys(path)
    wait_for("the replay to reach the desktop's last frame",
             lambda: page.frame()[0] == want, timeout=60, every=0.1)
    if page.recording() != desk:
        raise Failure("drovane.recording() is not the replayed recording")
    # A file that is no recording, dropped on the page: the page says why,
    # and offers a new start.
    bad = os.path.join(page.work, "bad.run")
    with open(bad, "w", encoding="utf-8") as f:
        f.write("seed 1\ninit\nfly away\n")
    x, y = page.canvas_point(W // 2, H // 2)
    for kind in ("dragEnter", "dragOver", "drop"):
        page.cdp("Input.dispatchDragEvent", type=kind, x=x, y=y,
                 data={"items": [], "files": [bad], "dragOperationsMask": 1})
    why = wait_for("the reason the recording cannot play", lambda: page.js(
        "return !document.getElementById('ended').hidden &&"
        " document.getElementById('ended-why').textContent"))
    if "bad.run line 3: unknown command 'fly'" not in why:
        raise Failure(f"the page says {why!r} of a bad recording")


def measure(page, sim, args):
    """The page's figures: first frame, tick gaps, presenting at 4x, load size."""
    page.d.set_window_size(1600, 1450)
    page.open(query="?trace")
    nav = page.js("const n = performance.getEntriesByType('navigation')[0];"
                  "return [n.startTime, drovane.stats().firstFrame]")
    # Games one after another, left alone, until a thousand ticks have been
    # timed (the layer's trace of the main timer, ?trace).
    gaps = []
    for _ in range(20):
        done = len(results(page.recording()))
        first = len(page.js("return drovane.stats().ticks"))
        page.press("Enter")
        # A slow poll, so that the test's own scripts barely load the page.
        wait_for("the game's results", lambda: len(results(page.recording())) > done,
                 timeout=120, every=0.5)
        ticks = page.js("return drovane.stats().ticks")[first:]
        gaps += [b - a for a, b in zip(ticks, ticks[1:])]
        page.press("Enter")  # back to the title
        if len(gaps) > 1000:
            break
    gaps.sort()
    st = page.js("return drovane.stats()")
    gz = 0
    folder = args.page
    for name in os.listdir(folder):
        gz += len(zlib.compress(open(os.path.join(folder, name), "rb").read(), 9))
    costs = sorted(st["presentCosts"])
    print(json.dumps({
        "first_frame_ms": round(nav[1] - nav[0], 1),
        "scale": st["scale"],
        "tick_gap_mean_ms": round(sum(gaps) / len(gaps), 3) if gaps else None,
        "tick_gap_p99_ms": round(gaps[int(len(gaps) * 0.99)], 2) if gaps else None,
        "ticks_measured": len(gaps),
        "tick_gap_max_ms": [round(g, 1) for g in gaps[-8:]],
        "present_median_ms": round(costs[len(costs) // 2], 3),
        "present_p99_ms": round(costs[int(len(costs) * 0.99)], 3),
        "load_gzipped_kb": round(gz / 1024, 1),
    }))
    # The same on a slow phone and a slow network (loading_test.py).
    from loading_test import measure as measure_slow
    measure_slow(page, sim, args)


TESTS = {"title": test_title, "end": test_end, "game": test_game, "about": test_about, "touch": test_touch,
         "resize": test_resize, "fullscreen": test_fullscreen, "hidpi": test_hidpi, "hidden": test_hidden, "gamepad": test_gamepad,
         "replay": test_replay, "measure": measure}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", required=True)
    ap.add_argument("--sim", required=True)
    ap.add_argument("--about", help="the native about_pixels tool (the About test)")
    ap.add_argument("tests", nargs="+", choices=sorted(TESTS))
    args = ap.parse_args()
    if not os.path.isfile(os.path.join(args.page, "drovane.wasm")):
        print(f"no browser build in {args.page} (./web --build makes it)", file=sys.stderr)
        return 1
    failed = 0
    for name in args.tests:
        work = tempfile.mkdtemp(prefix=f"drovane-page-{name}-")
        page = Page(args.page, work)
        try:
            TESTS[name](page, Sim(args.sim, work), args)
            print(f"ok {name}")
        except Failure as e:
            failed += 1
            print(f"FAIL {name}: {e}")
            try:
                page.d.save_screenshot(os.path.join(work, "fail.png"))
                print(f"  (screenshot: {work}/fail.png)")
            except Exception:
                pass
            try:
                for entry in page.d.get_log("browser"):
                    print("  browser:", entry.get("message", entry))
            except Exception:
                pass  # no log from a browser that was not started with one
        finally:
            page.close()
            if not failed:
                shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
