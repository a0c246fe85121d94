"""The page tests' harness: the browser build's page in a browser engine of
its own (headless Chromium, headless Firefox or WebKitGTK's MiniBrowser under
a private Xvfb), served on 127.0.0.1 by ./web's own server, driven with the
engine's own input events, beside the native drovane-sim that replays what
the page recorded.

    TEST_FILE.py --engine ENGINE --page DIR --sim DROVANE_SIM [--about ABOUT_PIXELS] [--source TREE]
        [--drovane DROVANE] TEST...

Every test is a function test_NAME(page, sim, args) in a test file; the file
ends with `sys.exit(harness.main(globals()))`.  A test marked no_browser is
given no page.  A test that an engine's
automation cannot drive raises Skip with the reason (the exit code 77 that
ctest counts as skipped).  Every browser runs with a private HOME, XDG
folders, TMPDIR and profile in the test's own temporary folder, which is
removed afterwards (kept, and named, when a test fails).  Every wait is a
bounded poll on a condition.
"""
import argparse
import base64
import http.server
import json
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "web"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "web"))
import serve  # noqa: E402  ./web's server, its handler reused here
from bidi import Bidi, from_remote, to_remote  # noqa: E402
from png_read import read_rgb  # noqa: E402

W, H = 327, 277
SOON = 20.0  # seconds: the bound of every wait for something that must happen
ENGINES = ("chromium", "firefox", "webkit")
SKIPPED = 77  # the exit code of a test that did not run (ctest's SKIP_RETURN_CODE)


class Failure(Exception):
    pass


class Skip(Exception):
    """The engine's automation cannot do what the test needs (the reason)."""


class Transient(Exception):
    """A script's answer lost on the driver's way back (WebKitWebDriver, now
    and then, while the page's document is being replaced): the script may
    or may not have run, so only a poll, which asks again, may go on."""


def wait_for(what, cond, timeout=SOON, every=0.02):
    deadline = time.monotonic() + timeout
    while True:
        try:
            got = cond()
        except Transient:
            got = None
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


def private_env(work, **extra):
    """The environment of a browser and its driver: a HOME, XDG folders and
    TMPDIR of their own in the test's folder, so that nothing is written to
    the user's home or left in /tmp."""
    home = os.path.join(work, "home")
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                        "XAUTHORITY", "SESSION_MANAGER")}
    dirs = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_STATE_HOME": os.path.join(home, ".local", "state"),
            "XDG_RUNTIME_DIR": os.path.join(work, "run"), "TMPDIR": os.path.join(work, "tmp")}
    for d in dirs.values():
        os.makedirs(d, mode=0o700, exist_ok=True)
    env.update(dirs)
    # No session bus: nothing may autolaunch one that outlives the test.
    env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(work, "run", "no-bus")
    env["NO_AT_BRIDGE"] = "1"
    env["MESA_SHADER_CACHE_DISABLE"] = "true"
    env.update(extra)
    return env


def processes_of(work):
    """The processes still running with the private HOME of a test's folder:
    the browsers' own helpers (WebKit's web processes, Firefox's crash
    helper), which may outlive the browser that started them."""
    mark = f"HOME={os.path.join(work, 'home')}".encode()
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) == os.getpid():
            continue
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                if mark in f.read().split(b"\0"):
                    found.append(int(pid))
        except OSError:
            pass
    return found


def remove(work):
    """Removes a test's folder once nothing of its browsers runs any more
    (what still runs after a bound is killed: it would write on)."""
    try:
        wait_for("the browsers' helpers to end", lambda: not processes_of(work))
    except Failure:
        for pid in processes_of(work):
            try:
                os.kill(pid, 9)
            except OSError:
                pass
    for _ in range(5):
        shutil.rmtree(work, ignore_errors=True)
        if not os.path.exists(work):
            return
        time.sleep(0.2)


def stop(p):
    if p is None or p.poll() is not None:
        return
    p.terminate()
    try:
        p.wait(timeout=SOON)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()


def listening_port(pid):
    """The TCP port a process (by id) listens on, or None: its sockets'
    inodes looked up in the kernel's table of listening sockets."""
    try:
        inodes = set()
        for fd in os.listdir(f"/proc/{pid}/fd"):
            try:
                link = os.readlink(f"/proc/{pid}/fd/{fd}")
            except OSError:
                continue
            if link.startswith("socket:["):
                inodes.add(link[8:-1])
        for table in ("/proc/net/tcp", "/proc/net/tcp6"):
            with open(table) as f:
                next(f)
                for line in f:
                    cols = line.split()
                    if cols[3] == "0A" and cols[9] in inodes:  # LISTEN
                        return int(cols[1].rsplit(":", 1)[1], 16)
    except OSError:
        return None
    return None


# First of the test's scripts: a page whose index.html the harness altered
# is no build's page, so its service worker could never install it (the
# worker checks every file against the build's digests, and says so); it
# would only fetch and hash the whole build again beside the game.  Such a
# page has no service worker (offline.js then does nothing); the pages of
# the offline tests, served as built, keep theirs.
NO_WORKER = "delete Navigator.prototype.serviceWorker;"


class Server(serve.Handler):
    """./web's handler, with the test's scripts put first into the page
    (before anything of its own runs, in every engine alike)."""

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if path in ("/", "/index.html") and self.server.preload:
            with open(os.path.join(self.directory, "index.html"), "rb") as f:
                html = f.read()
            scripts = "".join(f"<script>{s}</script>"
                              for s in [NO_WORKER] + self.server.preload).encode()
            html = html.replace(b"<head>", b"<head>" + scripts, 1)
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(html)))
            self.end_headers()
            self.wfile.write(html)
            return
        super().do_GET()


# --- the engines: each starts its browser and turns the Page's requests
# into its automation's commands.

# WebDriver's key values (the actions of BiDi and of classic WebDriver).
WD = {"Enter": "\ue006", "Escape": "\ue00c", "ArrowLeft": "\ue012", "ArrowUp": "\ue013",
      "ArrowRight": "\ue014", "ArrowDown": "\ue015", "Control": "\ue009", "Alt": "\ue00a",
      "Shift": "\ue008", "NumpadLeft": "\ue058", "NumpadUp": "\ue059", "NumpadRight": "\ue05a",
      "NumpadDown": "\ue05b"}


class SeleniumSession:
    """Scripts and loads through a selenium session, self.d: Chromium's and
    WebKit's (Firefox's go through BiDi)."""

    def js(self, script, *args):
        from selenium.common.exceptions import WebDriverException
        try:
            return self.d.execute_script(script, *args)
        except WebDriverException as e:
            if "Could not parse script result" in str(e):  # WebKitWebDriver's
                raise Transient(str(e)) from e
            raise

    def navigate(self, url):
        self.d.get(url)

    def reload(self):
        self.d.refresh()

    def end_session(self):
        """Ends the session, if any (the browser's own end is its driver's
        and its process's stop)."""
        try:
            if self.d:
                self.d.quit()
        except Exception:
            pass  # a browser already gone
        self.d = None


class Chromium(SeleniumSession):
    """Headless Chromium through chromedriver (selenium) and the DevTools
    protocol: input as Input.dispatch*, ratios and touch by Emulation."""
    name = "chromium"

    def __init__(self, work, env, width, height, downloads, touch=False):
        from selenium import webdriver
        from selenium.webdriver.chrome.options import Options
        from selenium.webdriver.chromium.remote_connection import ChromiumRemoteConnection
        self.work = work
        self.browser = self.chromedriver = self.d = None
        self.modifiers = 0
        try:
            profile = os.path.join(work, "profile")
            chromium = shutil.which("chromium") or "/usr/bin/chromium"
            self.browser = subprocess.Popen(
                [chromium, "--headless=new", "--no-sandbox", "--disable-gpu",
                 "--disable-dev-shm-usage", "--force-device-scale-factor=1",
                 "--force-color-profile=srgb", f"--window-size={width},{height}",
                 "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                 "--disable-breakpad", "--no-first-run", "--no-default-browser-check",
                 f"--user-data-dir={profile}", f"--disk-cache-dir={os.path.join(work, 'cache')}",
                 "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
                 "about:blank"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
            active = os.path.join(profile, "DevToolsActivePort")

            def devtools_port():
                try:
                    with open(active) as f:
                        first = f.readline().strip()
                    return int(first) if first.isdigit() else None
                except OSError:
                    return None
            devtools = wait_for("the browser's DevTools port", devtools_port, timeout=2 * SOON)
            # chromedriver takes a port of the system's choosing (and says
            # which in its log); it and the browser are reached at 127.0.0.1
            # by address (a fresh system without an /etc/hosts cannot
            # resolve localhost).
            driver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
            log = os.path.join(work, "chromedriver.log")
            # Given port 0, chromedriver takes a port for IPv4 and then wants
            # the same one for IPv6, where another program may hold it: it
            # then ends at once, and is started again on a port of its own.
            for attempt in range(5):
                with open(log, "w") as out:
                    self.chromedriver = subprocess.Popen([driver, "--port=0"], stdout=out,
                                                         stderr=subprocess.STDOUT, env=env)

                def port():
                    if self.chromedriver.poll() is not None:
                        return -1
                    return listening_port(self.chromedriver.pid)
                port = wait_for("chromedriver to listen", port, timeout=2 * SOON)
                if port != -1:
                    break
            else:
                with open(log) as f:
                    said = f.read().strip()
                raise Failure(f"chromedriver exited ({self.chromedriver.returncode}) five times: {said}")
            o = Options()
            o.debugger_address = f"127.0.0.1:{devtools}"
            self.d = webdriver.Remote(
                command_executor=ChromiumRemoteConnection(f"http://127.0.0.1:{port}", "goog",
                                                          "chrome", ignore_proxy=True),
                options=o)
            # The browser runs on this machine: a file input takes a local path.
            self.d._is_remote = False
            self.d.set_script_timeout(SOON)
            self.cdp("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
            if touch:
                self.cdp("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
                self.cdp("Emulation.setEmitTouchEventsForMouse", enabled=False)
        except BaseException:
            self.close()
            raise

    def close(self):
        try:
            self.end_session()
        finally:
            stop(self.chromedriver)
            stop(self.browser)

    def cdp(self, cmd, **params):
        return self.d.execute("executeCdpCommand", {"cmd": cmd, "params": params})["value"]

    # A key's DOM key, code, Windows virtual key, text and location.
    KEYS = {
        "Enter": ("Enter", "Enter", 13, "\r", 0), "Escape": ("Escape", "Escape", 27, "", 0),
        "ArrowLeft": ("ArrowLeft", "ArrowLeft", 37, "", 0),
        "ArrowUp": ("ArrowUp", "ArrowUp", 38, "", 0),
        "ArrowRight": ("ArrowRight", "ArrowRight", 39, "", 0),
        "ArrowDown": ("ArrowDown", "ArrowDown", 40, "", 0),
        "NumpadLeft": ("ArrowLeft", "Numpad4", 37, "", 3),
        "NumpadUp": ("ArrowUp", "Numpad8", 38, "", 3),
        "NumpadRight": ("ArrowRight", "Numpad6", 39, "", 3),
        "NumpadDown": ("ArrowDown", "Numpad2", 40, "", 3),
        "Control": ("Control", "ControlLeft", 17, "", 1), "Alt": ("Alt", "AltLeft", 18, "", 1),
        "Shift": ("Shift", "ShiftLeft", 16, "", 1),
        "-": ("-", "Minus", 189, "-", 0), "=": ("=", "Equal", 187, "=", 0),
        "0": ("0", "Digit0", 48, "0", 0), " ": (" ", "Space", 32, " ", 0),
    }
    MODIFIER = {"Alt": 1, "Control": 2, "Shift": 8}

    def key(self, name, down):
        key, code, vk, text, location = self.KEYS[name]
        if down:
            self.modifiers |= self.MODIFIER.get(name, 0)
        p = {"key": key, "code": code, "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk,
             "modifiers": self.modifiers, "location": location}
        if not down:
            p["type"] = "keyUp"
            self.modifiers &= ~self.MODIFIER.get(name, 0)
        elif text and not self.modifiers & 2:
            p.update(type="keyDown", text=text)
        else:
            p["type"] = "rawKeyDown"
        self.cdp("Input.dispatchKeyEvent", **p)

    def click(self, x, y, button):
        for t in ("mousePressed", "mouseReleased"):
            self.cdp("Input.dispatchMouseEvent", type=t, x=x, y=y, button=button, clickCount=1)

    def touch(self, kind, points):
        self.cdp("Input.dispatchTouchEvent", type=kind,
                 touchPoints=[{"x": px, "y": py, "id": i} for i, (px, py) in enumerate(points)])

    def click_element(self, css):
        self.d.find_element("css selector", css).click()

    def set_size(self, width, height):
        self.d.set_window_size(width, height)

    def set_viewport(self, width, height, dpr):
        self.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height,
                 deviceScaleFactor=dpr, mobile=False)
        return True

    def screenshot(self, x, y, width, height):
        """PNG bytes of a clip of the viewport (CSS pixels) at device resolution."""
        shot = self.cdp("Page.captureScreenshot", format="png", captureBeyondViewport=False,
                        clip={"x": x, "y": y, "width": width, "height": height, "scale": 1})
        return base64.b64decode(shot["data"])

    def set_file(self, css, path):
        self.d.find_element("css selector", css).send_keys(path)

    def drop_file(self, x, y, path):
        for kind in ("dragEnter", "dragOver", "drop"):
            self.cdp("Input.dispatchDragEvent", type=kind, x=x, y=y,
                     data={"items": [], "files": [path], "dragOperationsMask": 1})

    def save_screenshot(self, path):
        self.d.save_screenshot(path)

    def logs(self):
        return [e.get("message", str(e)) for e in self.d.get_log("browser")]


class WebDriverActions:
    """Keys, clicks and touches as WebDriver actions (BiDi's
    input.performActions and classic WebDriver's Perform Actions take the
    same lists); the input state (keys and buttons held) lasts between calls."""

    def key(self, name, down):
        value = WD.get(name, name)
        self.actions([{"type": "key", "id": "keyboard",
                       "actions": [{"type": "keyDown" if down else "keyUp", "value": value}]}])

    def point(self, v):
        return v

    def click(self, x, y, button):
        b = {"left": 0, "middle": 1, "right": 2}[button]
        self.actions([{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                       "actions": [{"type": "pointerMove", "x": self.point(x),
                                    "y": self.point(y), "origin": "viewport"},
                                   {"type": "pointerDown", "button": b},
                                   {"type": "pointerUp", "button": b}]}])

    def touch(self, kind, points):
        fingers = getattr(self, "fingers", 0)
        source = lambda i, acts: {"type": "pointer", "id": f"finger{i}",  # noqa: E731
                                  "parameters": {"pointerType": "touch"}, "actions": acts}
        if kind == "touchEnd":
            self.actions([source(i, [{"type": "pointerUp", "button": 0}]) for i in range(fingers)])
            self.fingers = 0
            return
        moves = [[{"type": "pointerMove", "x": self.point(px), "y": self.point(py),
                   "origin": "viewport"}] for px, py in points]
        if kind == "touchMove":
            self.actions([source(i, acts) for i, acts in enumerate(moves)])
            return
        # Fingers put down one after the other: Firefox makes pointer events
        # of only the first of two touches that start in one tick.
        for i, acts in enumerate(moves):
            self.actions([source(i, acts + [{"type": "pointerDown", "button": 0}])])
        self.fingers = len(points)

    def click_element(self, css):
        r = self.js("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                    "return [r.left + r.width / 2, r.top + r.height / 2]", css)
        self.click(r[0], r[1], "left")

    def drop_file(self, x, y, path):
        # A drop of the file's bytes, built in the page (the engine's
        # automation drags no files from outside): what the page's drop
        # handler is given.
        with open(path, "rb") as f:
            data = base64.b64encode(f.read()).decode()
        self.js("""
            const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
            const t = new DataTransfer();
            t.items.add(new File([bytes], arguments[1]));
            const at = document.elementFromPoint(arguments[2], arguments[3]);
            for (const type of ['dragenter', 'dragover', 'drop'])
              at.dispatchEvent(new DragEvent(type, { dataTransfer: t, bubbles: true,
                cancelable: true, clientX: arguments[2], clientY: arguments[3] }));""",
                data, os.path.basename(path), x, y)


FIREFOX_PREFS = {
    "browser.download.dir": None,  # the test's downloads folder
    "browser.download.folderList": 2,
    "browser.download.useDownloadDir": True,
    "browser.download.always_ask_before_handling_new_types": False,
    "browser.download.start_downloads_in_tmp_dir": False,
    "browser.helperApps.neverAsk.saveToDisk": "text/plain,application/octet-stream",
    "browser.download.manager.showWhenStarting": False,
    "full-screen-api.transition-duration.enter": "0 0",
    "full-screen-api.transition-duration.leave": "0 0",
    "full-screen-api.warning.timeout": 0,
    "browser.shell.checkDefaultBrowser": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "browser.safebrowsing.update.enabled": False,
    "services.settings.server": "data:,",
    "network.connectivity-service.enabled": False,
    "network.captive-portal-service.enabled": False,
    "dom.disable_beforeunload": True,
    "browser.tabs.remote.autostart": True,
    "gfx.canvas.accelerated": False,
}


class Firefox(WebDriverActions):
    """Headless Firefox, driven through the WebDriver BiDi it speaks on its
    own --remote-debugging-port (a port of its choosing, which it writes in
    the profile); no separate driver."""
    name = "firefox"

    def __init__(self, work, env, width, height, downloads, touch=False):
        self.work = work
        self.browser = self.bidi = None
        self.log = []
        try:
            profile = os.path.join(work, "profile")
            os.makedirs(profile)
            prefs = dict(FIREFOX_PREFS, **{"browser.download.dir": downloads})
            if touch:
                # A touch screen's coarse primary pointer, and touch events.
                prefs.update({"ui.primaryPointerCapabilities": 1, "ui.allPointerCapabilities": 1,
                              "dom.w3c_touch_events.enabled": 1})
            with open(os.path.join(profile, "user.js"), "w") as f:
                for k, v in prefs.items():
                    f.write(f"user_pref({json.dumps(k)}, {json.dumps(v)});\n")
            firefox = shutil.which("firefox-esr") or shutil.which("firefox") or "/usr/bin/firefox-esr"
            self.browser = subprocess.Popen(
                [firefox, "--headless", "--no-remote", "--profile", profile,
                 f"--window-size={width},{height}", "--remote-debugging-port", "0", "about:blank"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                env=dict(env, MOZ_CRASHREPORTER_DISABLE="1"))
            where = os.path.join(profile, "WebDriverBiDiServer.json")

            def port():
                if self.browser.poll() is not None:
                    raise Failure(f"firefox exited ({self.browser.returncode}) before it listened")
                try:
                    with open(where) as f:
                        return json.load(f)["ws_port"]
                except (OSError, ValueError, KeyError):
                    return None
            p = wait_for("Firefox's WebDriver BiDi port", port, timeout=2 * SOON)
            self.bidi = Bidi(f"ws://127.0.0.1:{p}/session", SOON)
            # The first session, like the port, waits on the browser's start.
            self.bidi.call("session.new", timeout=2 * SOON, capabilities={"alwaysMatch": {
                "acceptInsecureCerts": True, "unhandledPromptBehavior": {"default": "ignore"}}})
            tree = self.bidi.call("browsingContext.getTree", maxDepth=0)
            self.context = tree["contexts"][0]["context"]
            self.bidi.listeners.append(self._event)
            self.bidi.call("session.subscribe", events=["log.entryAdded"])
            self.set_viewport(width, height, 1)
        except BaseException:
            self.close()
            raise

    def _event(self, msg):
        if msg.get("method") == "log.entryAdded":
            p = msg["params"]
            self.log.append(f"{p.get('level')}: {p.get('text')}")

    def close(self):
        try:
            if self.bidi:
                try:
                    self.bidi.call("session.end", timeout=5)
                except Exception:
                    pass
                self.bidi.close()
        finally:
            stop(self.browser)

    def call(self, method, **params):
        return self.bidi.call(method, **params)

    def js(self, script, *args):
        got = self.call("script.callFunction", functionDeclaration=f"function() {{\n{script}\n}}",
                        target={"context": self.context}, awaitPromise=False,
                        arguments=[to_remote(a) for a in args], resultOwnership="none")
        if got["type"] == "exception":
            d = got["exceptionDetails"]
            raise Failure(f"a script failed: {d.get('text')} ({script[:80]!r})")
        return from_remote(got["result"])

    def navigate(self, url):
        self.call("browsingContext.navigate", context=self.context, url=url, wait="complete")

    def reload(self):
        self.call("browsingContext.reload", context=self.context, wait="complete")

    def actions(self, sources):
        self.call("input.performActions", context=self.context, actions=sources)

    def set_size(self, width, height):
        self.call("browsingContext.setViewport", context=self.context,
                  viewport={"width": width, "height": height})

    def set_viewport(self, width, height, dpr):
        self.call("browsingContext.setViewport", context=self.context,
                  viewport={"width": width, "height": height}, devicePixelRatio=dpr)
        return True

    def screenshot(self, x, y, width, height):
        shot = self.call("browsingContext.captureScreenshot", context=self.context,
                         origin="viewport", format={"type": "image/png"},
                         clip={"type": "box", "x": x, "y": y, "width": width, "height": height})
        return base64.b64decode(shot["data"])

    def hide(self, hidden):
        """Hides the page for real: another tab in front of it, closed again."""
        if hidden:
            self.cover = self.call("browsingContext.create", type="tab")["context"]
        else:
            self.call("browsingContext.close", context=self.cover)
            self.call("browsingContext.activate", context=self.context)
        want = "hidden" if hidden else "visible"
        wait_for(f"the page to be {want}",
                 lambda: self.js("return document.visibilityState") == want)

    def set_file(self, css, path):
        got = self.call("script.evaluate", expression=f"document.querySelector({json.dumps(css)})",
                        target={"context": self.context}, awaitPromise=False)
        self.call("input.setFiles", context=self.context,
                  element={"sharedId": got["result"]["sharedId"]}, files=[path])

    def save_screenshot(self, path):
        shot = self.call("browsingContext.captureScreenshot", context=self.context)
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))

    def logs(self):
        return list(self.log)


class WebKit(SeleniumSession, WebDriverActions):
    """WebKitGTK's MiniBrowser in automation mode under a private Xvfb,
    through WebKitWebDriver (selenium's WebKitGTK options).  The device
    pixel ratio is GTK's window scale (GDK_SCALE), a whole number set when
    the browser starts: another ratio starts another browser."""
    name = "webkit"

    def __init__(self, work, env, width, height, downloads, touch=False, dpr=1):
        self.work = work
        self.env = env
        self.downloads = downloads
        # MiniBrowser saves into the XDG download folder (else HOME).
        with open(os.path.join(env["XDG_CONFIG_HOME"], "user-dirs.dirs"), "w") as f:
            f.write(f'XDG_DOWNLOAD_DIR="{downloads}"\n')
        self.xvfb = self.driver = self.d = None
        self.dpr = None
        self.size = (width, height)
        try:
            r, w = os.pipe()
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(w), "-nolisten", "tcp", "-noreset",
                 "-screen", "0", "3840x2400x24"], pass_fds=(w,),
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
            os.close(w)
            with os.fdopen(r) as f:
                display = f.readline().strip()
            if not display.isdigit():
                raise Failure("Xvfb did not start")
            self.display = f":{display}"
            self.start(dpr)
        except BaseException:
            self.close()
            raise

    def start(self, dpr):
        from selenium import webdriver
        from selenium.webdriver.remote.remote_connection import RemoteConnection
        from selenium.webdriver.webkitgtk.options import Options
        self.quit_browser()
        env = dict(self.env, DISPLAY=self.display, GDK_SCALE=str(dpr), GDK_BACKEND="x11")
        self.driver = subprocess.Popen(["WebKitWebDriver", "--port=0"], stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, env=env)

        def port():
            if self.driver.poll() is not None:
                raise Failure(f"WebKitWebDriver exited ({self.driver.returncode})")
            return listening_port(self.driver.pid)
        port = wait_for("WebKitWebDriver to listen", port, timeout=2 * SOON)
        o = Options()
        o.binary_location = minibrowser()
        o.add_argument("--automation")
        self.d = webdriver.Remote(
            command_executor=RemoteConnection(f"http://127.0.0.1:{port}", ignore_proxy=True),
            options=o)
        self.d._is_remote = False
        self.d.set_script_timeout(SOON)
        self.dpr = dpr
        self.set_size(*self.size)

    def quit_browser(self):
        self.end_session()
        stop(self.driver)
        self.driver = None

    def close(self):
        self.quit_browser()
        stop(self.xvfb)

    def actions(self, sources):
        self.d.execute("actions", {"actions": sources})

    def point(self, v):
        return int(round(v))  # classic WebDriver's pointer takes whole CSS pixels

    def set_size(self, width, height):
        """The viewport's size: the window's, less what the browser's own
        parts take of it (measured once, on the blank page it starts with);
        returns once the page has the new size."""
        self.size = (width, height)
        if not hasattr(self, "chrome"):
            w = self.d.get_window_size()
            inner = self.js("return [innerWidth, innerHeight]")
            self.chrome = (w["width"] - inner[0], w["height"] - inner[1])
        self.d.set_window_size(width + self.chrome[0], height + self.chrome[1])
        wait_for(f"the viewport to be {width} x {height}",
                 lambda: self.js("return [innerWidth, innerHeight]") == [width, height])

    def set_viewport(self, width, height, dpr):
        if dpr != int(dpr):
            return False
        if dpr != self.dpr:
            self.size = (width, height)
            self.start(int(dpr))
            return "restarted"
        self.set_size(width, height)
        return True

    def screenshot(self, x, y, width, height):
        """The viewport's screenshot (at device resolution), cut to the clip."""
        png = self.d.get_screenshot_as_png()
        path = os.path.join(self.work, "viewport.png")
        with open(path, "wb") as f:
            f.write(png)
        sw, sh, rgb = read_rgb(path)
        d = self.dpr
        x0, y0, cw, ch = round(x * d), round(y * d), round(width * d), round(height * d)
        out = bytearray()
        for row in range(y0, y0 + ch):
            out += rgb[(row * sw + x0) * 3:(row * sw + x0 + cw) * 3]
        return png_of_rgb(cw, ch, bytes(out))

    def set_file(self, css, path):
        self.d.find_element("css selector", css).send_keys(path)

    def save_screenshot(self, path):
        self.d.save_screenshot(path)

    def logs(self):
        return []


def minibrowser():
    for d in ("/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1", "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0",
              "/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1", "/usr/libexec/webkit2gtk-4.1"):
        if os.path.exists(os.path.join(d, "MiniBrowser")):
            return os.path.join(d, "MiniBrowser")
    raise Failure("no MiniBrowser (webkit2gtk-driver's package)")


def png_of_rgb(w, h, rgb):
    """An 8-bit RGB PNG of the pixels (what read_rgb reads back)."""
    raw = b"".join(b"\0" + rgb[y * w * 3:(y + 1) * w * 3] for y in range(h))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + \
            struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


ENGINE_CLASSES = {"chromium": Chromium, "firefox": Firefox, "webkit": WebKit}


class Page:
    """The page in a browser of its own, with a download folder."""

    def __init__(self, folder, work, width=1000, height=800, engine="chromium", touch=False):
        self.work = work
        self.engine = engine
        self.folder = folder
        handler = lambda *a, **k: Server(*a, directory=folder, **k)  # noqa: E731
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.server.quiet = True
        self.server.preload = []
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.downloads = os.path.join(work, "downloads")
        os.makedirs(self.downloads, exist_ok=True)
        self.last_open = None
        try:
            self.e = ENGINE_CLASSES[engine](work, private_env(work), width, height, self.downloads,
                                            touch=touch)
        except BaseException:
            self.server.shutdown()
            self.server.server_close()
            raise

    @property
    def d(self):
        """The selenium driver (Chromium and WebKit)."""
        if not hasattr(self.e, "d"):
            raise Skip(f"{self.engine} is not driven through selenium here")
        return self.e.d

    def close(self):
        try:
            self.e.close()
        finally:
            self.server.shutdown()
            self.server.server_close()

    def cdp(self, cmd, **params):
        if self.engine != "chromium":
            raise Skip(f"the DevTools protocol ({cmd}) is Chromium's")
        return self.e.cdp(cmd, **params)

    def js(self, script, *args):
        return self.e.js(script, *args)

    def open(self, before=None, query=""):
        """Loads the page (with a script of the test's run before the page's
        own, on this and every later load) and waits for its first frame."""
        if before and before not in self.server.preload:
            self.server.preload.append(before)
        self.last_open = query
        self.e.navigate(self.url + query)
        self.wait_first_frame()

    def wait_first_frame(self):
        wait_for("the page's first frame", lambda: self.js(
            "return !!(window.drovane && drovane.stats().presents.length > 0)"))

    def reload(self):
        self.e.reload()

    # --- input, as the browser's own events

    def key_down(self, name):
        self.e.key(name, True)

    def key_up(self, name):
        self.e.key(name, False)

    def press(self, name):
        self.key_down(name)
        self.key_up(name)

    def chord(self, modifier, name):
        """A key pressed with a modifier held (Control, Alt)."""
        self.key_down(modifier)
        self.press(name)
        self.key_up(modifier)

    def canvas_point(self, gx, gy):
        """The viewport's CSS point over game pixel (gx, gy), at its centre."""
        r = self.js("const r = document.getElementById('drovane').getBoundingClientRect();"
                    "return [r.left, r.top, r.width, r.height];")
        return r[0] + (gx + 0.5) * r[2] / W, r[1] + (gy + 0.5) * r[3] / H

    def click(self, x, y, button="left"):
        self.e.click(x, y, button)

    def open_menu(self, x, y):
        """Opens the system menu by a right click at (x, y); in WebKit by
        Alt+Space, since WebKitGTK's automation loses the right button's
        release (its pointerup never comes after the contextmenu event).
        The other engines open it by the click."""
        if self.engine == "webkit":
            self.chord("Alt", " ")
        else:
            self.click(x, y, "right")

    def click_element(self, css):
        """A real click on an element's centre (a user's gesture)."""
        self.e.click_element(css)

    def touch(self, kind, points):
        """touchStart with the fingers' points, touchMove with their new
        points, touchEnd lifting them all."""
        self.e.touch(kind, points)

    def set_size(self, width, height):
        """The viewport's (or the window's) size in CSS pixels."""
        self.e.set_size(width, height)

    def set_viewport(self, width, height, dpr):
        """The viewport at a device pixel ratio; False where the engine's
        automation cannot set that ratio."""
        done = self.e.set_viewport(width, height, dpr)
        if done == "restarted":
            for attempt in range(2):
                try:
                    self.e.navigate(self.url + (self.last_open or ""))
                    self.wait_first_frame()
                    break
                except Exception as e:
                    # WebKitWebDriver gives up on a new browser's page that a
                    # loaded machine keeps from answering ("session deleted
                    # because of page crash or hang"): the browser, which
                    # holds nothing yet, is started once more.
                    if attempt or "session deleted" not in str(e):
                        raise
                    self.e.start(int(dpr))
        return bool(done)

    def screenshot(self, x, y, width, height):
        """A clip of the viewport (CSS pixels) as the screen shows it, at
        device resolution: width, height and RGB bytes."""
        path = os.path.join(self.work, "clip.png")
        with open(path, "wb") as f:
            f.write(self.e.screenshot(x, y, width, height))
        return read_rgb(path)

    # The stand-in for a hidden page where the engine cannot hide one
    # (headless Chromium shows every tab; WebKitGTK's automation opens
    # windows, all shown): the document's visibility, set by the test.
    HIDE = """
let hidden = false;
Object.defineProperty(document, 'visibilityState', { get: () => hidden ? 'hidden' : 'visible' });
Object.defineProperty(document, 'hidden', { get: () => hidden });
window.setPageHidden = (h) => { hidden = h; document.dispatchEvent(new Event('visibilitychange')); };
"""

    def open_to_hide(self):
        """Opens the page so that hide() can hide it."""
        self.open(before=None if hasattr(self.e, "hide") else self.HIDE)

    def hide(self, hidden):
        """Hides the page (another tab in front of it, in Firefox) or shows it
        again; elsewhere the stand-in's visibility changes."""
        if hasattr(self.e, "hide"):
            self.e.hide(hidden)
        else:
            self.js("setPageHidden(arguments[0])", hidden)

    def set_file(self, css, path):
        self.e.set_file(css, path)

    def drop_file(self, x, y, path):
        self.e.drop_file(x, y, path)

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


# --- what the tests share

def expect_same(what, got, want):
    if got != want:
        n, first = differing(got, want, W)
        raise Failure(f"{what}: {n} pixels differ from drovane-sim's frame (the first at {first})")


def keyboard_enter(page):
    """enter(what) for start_game and in_a_game: Enter from the keyboard,
    waited for in the recording."""
    def enter(what):
        n = events(page.recording(), "enter")
        page.press("Enter")
        wait_for(what, lambda: events(page.recording(), "enter") > n)
    return enter


def start_game(page, enter):
    """Starts a game from the title with enter(what), which sends an Enter and
    waits for it; returns the number of games ended before it, for in_a_game."""
    games, ticks = len(results(page.recording())), events(page.recording(), "timer")
    enter("Enter to start a game")
    wait_for("the game to start", lambda: events(page.recording(), "timer") > ticks + 3)
    return games


def in_a_game(page, what, step, games, enter):
    """Runs step(seen) in the running game that follows `games` ended ones,
    where seen(what, cond) waits for cond on the recording since the step
    began, or for that game to end first (then False).  A missile can end a
    game at any tick, and a slow machine lets the game run on between the
    steps: where step returns False (its game ended), the results screen is
    left and a new game started with enter(what), five at most.  Returns the
    number of games ended before the game that saw step through, for a next
    step in the same game."""
    for attempt in range(5):
        mark = len(page.recording())

        def ended():
            return len(results(page.recording())) > games

        def seen(what, cond):
            return wait_for(what, lambda: cond(page.recording()[mark:]) or ended()) and not ended()
        if step(seen):
            return games
        wait_for("the results of the game", ended)
        enter("Enter to leave the results")
        games = start_game(page, enter)
    raise Failure(f"five games ended before {what} was seen through")


def results(text):
    return [line for line in text.splitlines() if line.startswith("# results:")]


def last_keys(text):
    held = [line.split()[1] for line in text.splitlines() if line.startswith("keys ")]
    return held[-1] if held else None


def events(text, word):
    return sum(1 for line in text.splitlines() if line.split()[:1] == [word])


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


def about_shown(page):
    return page.js("const d = document.querySelector('.dialog'); return d && !d.hidden")


def open_about(page, x, y, what):
    """Opens the About box from the system menu of a right click at (x, y):
    the menu opens at the top-left, and its last item is About."""
    page.open_menu(x, y)
    wait_for("the system menu", lambda: menu_shown(page))
    page.press("ArrowUp")
    page.press("Enter")
    wait_for(what, lambda: about_shown(page))


def settled(page):
    a = page.frame()
    b = page.frame()
    return a if a[0] == b[0] and a[1] == b[1] else None


def check_blocks(page, selector, gx, gy, n, dpr, k):
    """An n x n patch of a window's picture from (gx, gy), as the screen shows
    it at device resolution: each pixel one sharp k x k block of its colour.
    Waits for the screen to show it so (an engine may composite a resized
    canvas a frame late, and WebKitGTK's browser, started anew for another
    ratio, went on showing its loading screen in screenshots for over 20 s
    on a loaded machine, long after the page had drawn); fails with what the
    last screenshot showed."""
    last = []

    def sharp():
        last[:] = [blocks_wrong(page, selector, gx, gy, n, dpr, k)]
        return last[0] is None
    try:
        wait_for("sharp blocks", sharp, timeout=3 * SOON, every=0.1)
    except Failure:
        raise Failure(last[0]) from None


def blocks_wrong(page, selector, gx, gy, n, dpr, k):
    """What is wrong with the patch on the screen, or None."""
    r = page.js("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                "return [r.left, r.top]", selector)
    # The clip's corner is taken whole, from a whole CSS pixel.
    x0, y0 = r[0] + gx * k / dpr, r[1] + gy * k / dpr
    cx, cy = math.floor(x0), math.floor(y0)
    ox, oy = round((x0 - cx) * dpr), round((y0 - cy) * dpr)
    side = math.ceil(n * k / dpr) + 1
    while abs(side * dpr - round(side * dpr)) > 1e-9:
        side += 1  # a clip of whole device pixels (engines round a part differently)
    sw, sh, screen = page.screenshot(cx, cy, side, side)
    rgb, _, pw, _ = page.frame(selector)
    if (sw, sh) != (round(side * dpr), round(side * dpr)):
        return f"at {dpr}: a clip of {side} CSS pixels is {sw} x {sh} device pixels"
    # The exact values are the picture's, compared elsewhere; the screen's
    # compositing may round a dark grey by one step.
    for by in range(n):
        for bx in range(n):
            want = rgb[((gy + by) * pw + gx + bx) * 3:][:3]
            block = {screen[((oy + by * k + y) * sw + ox + bx * k + x) * 3:][:3]
                     for y in range(k) for x in range(k)}
            if len(block) != 1:
                return (f"at {dpr}: {selector}'s pixel ({gx + bx}, {gy + by}) is not one "
                        f"sharp {k} x {k} block on the screen: {sorted(c.hex() for c in block)}")
            got = block.pop()
            if any(abs(g - w) > 1 for g, w in zip(got, want)):
                return (f"at {dpr}: {selector}'s pixel ({gx + bx}, {gy + by}) shows as "
                        f"{got.hex()}, not {want.hex()} (scale {k})")
    return None


def page_options(**options):
    """Marks a test whose page needs options (touch=True: a touch screen)."""
    def mark(test):
        test.page_options = options
        return test
    return mark


def no_browser(test):
    """Marks a test that needs no page: it is given None, and args.work (the
    test's folder) for its files."""
    test.no_browser = True
    return test


def main(names, own_page=False):
    """Runs the tests named on the command line from a test file's globals.
    With own_page, each test is served a copy of the page of its own, in its
    folder's page/ (one it may change)."""
    tests = {n[5:]: f for n, f in names.items() if n.startswith("test_") and callable(f)}
    tests.update({n: f for n, f in names.get("EXTRA", {}).items()})
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", choices=ENGINES, default="chromium")
    ap.add_argument("--page", required=True)
    ap.add_argument("--sim", required=True)
    ap.add_argument("--about", help="the native about_pixels tool (the About test)")
    ap.add_argument("--source", help="the source tree (the tests of ./web)")
    ap.add_argument("--drovane", help="the native drovane (the records table test)")
    ap.add_argument("tests", nargs="+", choices=sorted(tests))
    args = ap.parse_args()
    if not os.path.isfile(os.path.join(args.page, "drovane.wasm")):
        print(f"no browser build in {args.page} (./web --build makes it)", file=sys.stderr)
        return 1
    failed = skipped = 0
    for name in args.tests:
        test = tests[name]
        work = tempfile.mkdtemp(prefix=f"drovane-page-{name}-{args.engine}-")
        keep = False
        args.work = work
        try:
            folder = args.page
            if own_page:
                folder = os.path.join(work, "page")
                shutil.copytree(args.page, folder)
            page = None if getattr(test, "no_browser", False) else \
                Page(folder, work, engine=args.engine, **getattr(test, "page_options", {}))
        except BaseException:
            remove(work)
            raise
        try:
            test(page, Sim(args.sim, work), args)
            print(f"ok {name} ({args.engine})")
        except Skip as e:
            skipped += 1
            print(f"skip {name} ({args.engine}): {e}")
        except Failure as e:
            failed += 1
            keep = True
            print(f"FAIL {name} ({args.engine}): {e}")
            print(f"  (kept: {work})")
            try:
                page.e.save_screenshot(os.path.join(work, "fail.png"))
                print(f"  (screenshot: {work}/fail.png)")
            except Exception:
                pass  # no page, or none to take
            try:
                for entry in page.e.logs():
                    print("  browser:", entry)
            except Exception:
                pass  # no log from a browser that was not started with one
        finally:
            if page:
                page.close()
            if not keep:
                remove(work)
    if failed:
        return 1
    return SKIPPED if skipped == len(args.tests) else 0
