#!/usr/bin/python3
"""How the page loads, in headless Chromium, from a host of the test's own
that can serve the page's files wrong:

  cannot    what the page says where it cannot run: no WebAssembly,
            JavaScript off, drovane.wasm missing (404) or cut off,
            drovane.js missing; drovane.running() false
  mime      a host serving drovane.wasm as application/octet-stream: the
            module downloaded once (a start again too), and no fallback
            warning of the runtime kept among the program's errors
  progress  on a slow network (1.6 Mbit/s, 150 ms): a loading indicator
            whose progress grows with the module's bytes, then the title
  port      ./web --port N with N in use says so before it builds (./web
            run in a copy whose build steps only note that they ran)

measure_slow, which measure.py runs in Chromium, gives the figures on a slow
phone and a slow network: first frame and tick gaps at 4x and 6x CPU
throttling, the loading indicator's first paint and the first frame at
1.6 Mbit/s with 150 ms latency.

    loading_test.py --page DIR --sim DROVANE_SIM [--source TREE] TEST...

(registered for Chromium alone; in another engine a test that needs the
DevTools protocol skips, saying why)
"""
import collections
import functools
import http.server
import json
import os
import shutil
import socket
import subprocess
import sys
import threading
import time
import urllib.parse

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import Failure, no_browser, results, wait_for  # noqa: E402


class Host(http.server.SimpleHTTPRequestHandler):
    """The page's folder as a web host serves it, but for the faults set in
    the server's `faults` (path: ("type", MIME) | ("missing",) | ("cut",),
    the file's first half); every request is counted in `counts`."""
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def do_GET(self):
        path = self.url_path = urllib.parse.urlsplit(self.path).path
        self.server.counts[path] += 1
        fault = self.server.faults.get(path)
        if fault and fault[0] == "missing":
            self.send_error(404, "Not Found")
            return
        if fault and fault[0] == "cut":
            with open(self.translate_path(path), "rb") as f:
                data = f.read()
            data = data[:len(data) // 2]
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)
            return
        super().do_GET()

    def guess_type(self, path):
        fault = self.server.faults.get(self.url_path)
        return fault[1] if fault and fault[0] == "type" else super().guess_type(path)

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


class Hosting:
    def __init__(self, folder):
        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Host, directory=folder))
        self.server.faults = {}
        self.server.counts = collections.Counter()
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"

    def serve(self, **faults):
        self.server.faults = {f"/{name.replace('_', '.')}": fault for name, fault in faults.items()}
        self.server.counts.clear()

    def count(self, name):
        return self.server.counts[f"/{name}"]

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def hosted(test):
    """A test given a host of its own beside its page."""
    @functools.wraps(test)
    def with_host(page, sim, args):
        host = Hosting(args.page)
        try:
            test(page, host, args)
        finally:
            host.close()
    return with_host


def said(page):
    """What the page's box says, once it is shown: [what, why, button]."""
    return page.js("const e = document.getElementById('ended');"
                   "if (e.hidden) return null;"
                   "const b = document.getElementById('again');"
                   "return [(document.getElementById('ended-what') || e.querySelector('p')).textContent,"
                   " document.getElementById('ended-why').textContent, b.hidden ? '' : b.textContent]")


@hosted
def test_cannot(page, host, args):
    """Each way the page cannot run is said in the page, and the page says
    the program is not running."""
    cases = [
        ("without WebAssembly", {}, "delete window.WebAssembly;", "no WebAssembly"),
        ("drovane.wasm missing", {"drovane_wasm": ("missing",)}, None,
         "drovane.wasm could not be downloaded: the server answered 404"),
        ("drovane.wasm cut off", {"drovane_wasm": ("cut",)}, None,
         "drovane.wasm is damaged or incomplete"),
        ("drovane.js missing", {"drovane_js": ("missing",)}, None,
         "drovane.js could not be downloaded"),
    ]
    for what, faults, before, want in cases:
        # Each case on a host of its own, a new origin: a service worker
        # that kept the page at an earlier case's visit would serve the
        # cached build, and the host's fault would never be seen.
        own = Hosting(args.page)
        try:
            own.serve(**faults)
            script = None
            if before:
                script = page.cdp("Page.addScriptToEvaluateOnNewDocument", source=before)["identifier"]
            page.d.get(own.url)
            try:
                box = wait_for(f"the page to say why it cannot run {what}", lambda: said(page))
            except Failure:
                raise Failure(f"{what}: the page says nothing (running: "
                              f"{page.js('return window.drovane ? drovane.running() : null')})")
            if want not in box[0]:
                raise Failure(f"{what}: the page says {box!r}, not {want!r}")
            if page.js("return drovane.running()") is not False:
                raise Failure(f"{what}: drovane.running() is not false")
            if page.js("return !document.getElementById('loading').hidden"):
                raise Failure(f"{what}: the loading indicator is still shown")
            if script:
                page.cdp("Page.removeScriptToEvaluateOnNewDocument", identifier=script)
        finally:
            own.close()
    # JavaScript off: the <noscript> text is shown, the buttons are not.
    host.serve()
    page.cdp("Emulation.setScriptExecutionDisabled", value=True)
    page.d.get(host.url)

    def node_of(selector):
        # A document replaced after the load makes an old node id name
        # nothing: the query is asked again of the document as it is now.
        for _ in range(50):
            root = page.cdp("DOM.getDocument", depth=-1)["root"]["nodeId"]
            try:
                return page.cdp("DOM.querySelector", nodeId=root, selector=selector)["nodeId"]
            except Exception as e:  # noqa: BLE001
                if "Could not find node" not in str(e):
                    raise
                time.sleep(0.1)
        raise Failure("the page's document never stood still")

    def box_of(selector):
        node = node_of(selector)
        if not node:
            return None
        try:
            return page.cdp("DOM.getBoxModel", nodeId=node)["model"]["content"]
        except Exception:
            return None  # not rendered
    if not box_of(".trouble"):
        raise Failure("with JavaScript off the page says nothing")
    text = page.cdp("DOM.getOuterHTML", nodeId=node_of(".trouble"))["outerHTML"]
    if "JavaScript" not in text:
        raise Failure(f"with JavaScript off the page says {text!r}")
    for selector in ("#fullscreen", "#save", "#open", "#loading"):
        if box_of(selector):
            raise Failure(f"with JavaScript off {selector} is shown")


@hosted
def test_mime(page, host, args):
    """drovane.wasm served as application/octet-stream: one download, the
    title drawn, and after Esc the box says only that the program ended; a
    start again downloads nothing, nor does the service worker that keeps
    the page for offline play."""
    host.serve(drovane_wasm=("type", "application/octet-stream"))
    page.d.get(host.url)
    wait_for("the first frame", lambda: page.js(
        "return !!(window.drovane && drovane.stats().presents.length > 0)"))
    for name in ("drovane.wasm", "drovane.js"):
        if host.count(name) != 1:
            raise Failure(f"{name} was downloaded {host.count(name)} times")
    page.press("Escape")
    box = wait_for("the page to say the program ended", lambda: said(page))
    if box[1].strip():
        raise Failure(f"after an ordinary Esc the page gives as errors: {box[1]!r}")
    page.d.find_element("id", "again").click()
    wait_for("a new start", lambda: page.js(
        "return drovane.running() && drovane.stats().presents.length > 0"))
    # The service worker keeps the page for offline play: once it serves the
    # page, its cache holds the module, from the page's download.
    wait_for("the service worker to serve the page", lambda: page.js(
        "return !!navigator.serviceWorker.controller"), timeout=60)
    if host.count("drovane.wasm") != 1:
        raise Failure(f"a start again and the service worker downloaded drovane.wasm: "
                      f"{host.count('drovane.wasm')} times")


# 1.6 Mbit/s down, 150 ms of latency: a slow mobile network.
SLOW = {"offline": False, "latency": 150, "downloadThroughput": 200000, "uploadThroughput": 96000}

# The loading indicator as it stands: shown, its progress (null while it
# has none), its text; and whether the title has been drawn.
LOADING = """
const l = document.getElementById('loading');
const p = document.getElementById('progress');
return [!!l && !l.hidden && l.getBoundingClientRect().height > 0,
        p && p.hasAttribute('value') ? p.value : null, l ? l.textContent : '',
        !!(window.drovane && drovane.stats().presents.length > 0)];
"""


def slow_load(page, url):
    """Navigates on the slow network; the loading indicator's states until
    the title is drawn."""
    page.cdp("Network.enable")
    page.cdp("Network.emulateNetworkConditions", **SLOW)
    try:
        page.cdp("Page.navigate", url=url)
        seen = []

        def drawn():
            try:
                state = page.js(LOADING)
            except Exception:
                return False  # between documents
            seen.append(state)
            return state[3]
        wait_for("the title on a slow network", drawn, timeout=60, every=0.05)
        return seen
    finally:
        page.cdp("Network.emulateNetworkConditions", offline=False, latency=0,
                 downloadThroughput=-1, uploadThroughput=-1)


@hosted
def test_progress(page, host, args):
    """On a slow network the page shows that it is loading with progress that
    grows with the module's bytes, and puts the indicator away with the title."""
    host.serve()
    page.d.get("about:blank")
    seen = slow_load(page, host.url)
    partial = [s[1] for s in seen if s[0] and s[1] is not None and 0 < s[1] < 1]
    if len(set(partial)) < 2:
        raise Failure(f"no progress shown while loading: {seen[:3]} ... {seen[-3:]}")
    if partial != sorted(partial):
        raise Failure(f"the progress went back: {partial}")
    if not any(s[0] and "KB" in s[2] for s in seen):
        raise Failure(f"the loading indicator says no amount: {seen[-3:]}")
    if page.js("return !document.getElementById('loading').hidden"):
        raise Failure("the loading indicator stays over the title")


@no_browser
def test_port(page, sim, args):
    """./web --port N, N in use: it says so and builds nothing."""
    if not args.source:
        raise Failure("--source is needed")
    tree = os.path.join(args.work, "tree")
    os.makedirs(os.path.join(tree, "tools", "web"))
    os.makedirs(os.path.join(args.work, "bin"))
    built = os.path.join(args.work, "built")
    shutil.copy(os.path.join(args.source, "web"), tree)
    shutil.copy(os.path.join(args.source, "tools", "web", "serve.py"), os.path.join(tree, "tools", "web"))
    # The steps before the build and the build itself, as stand-ins that
    # only note that they ran.
    stubs = {
        os.path.join(tree, "tools", "deps.sh"): "ensure_dependencies() { :; }\n",
        os.path.join(tree, "tools", "web-deps.sh"): f"#!/bin/sh\necho web-deps >>'{built}'\n",
        os.path.join(args.work, "bin", "cmake"): f"#!/bin/sh\necho cmake \"$@\" >>'{built}'\n",
    }
    for path, text in stubs.items():
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, 0o755)
    with socket.socket() as busy:
        busy.bind(("127.0.0.1", 0))
        busy.listen()
        port = busy.getsockname()[1]
        env = {**os.environ, "PATH": os.path.join(args.work, "bin") + os.pathsep + os.environ["PATH"]}
        p = subprocess.run(["bash", os.path.join(tree, "web"), "--port", str(port)], env=env,
                           capture_output=True, text=True, timeout=60, stdin=subprocess.DEVNULL)
    if os.path.exists(built):
        raise Failure(f"./web built before it found port {port} in use: "
                      f"{open(built).read().split()}")
    if p.returncode != 1 or f"port {port} on 127.0.0.1 is in use" not in p.stderr:
        raise Failure(f"./web --port {port} (in use) gave {p.returncode}: {p.stderr!r}")


def measure_slow(page, sim, args):
    """The figures under a slow phone's CPU (4x and 6x throttling) and on a
    slow network, printed as JSON lines: first frames of three loads (min,
    median, max), then a thousand ticks of play."""
    page.set_size(1600, 1450)  # scale 4, as measure.py measures
    host = Hosting(args.page)
    try:
        for rate in (4, 6):
            page.cdp("Emulation.setCPUThrottlingRate", rate=rate)
            try:
                firsts = sorted(first_frame(page, host.url + "?trace") for _ in range(3))
                print(json.dumps({"cpu_throttling": rate, "first_frame_ms": firsts,
                                  **tick_figures(page)}), flush=True)
            finally:
                page.cdp("Emulation.setCPUThrottlingRate", rate=1)
        loads = []
        for _ in range(3):
            page.d.get("about:blank")
            seen = slow_load(page, host.url)
            paints = page.js("return Object.fromEntries(performance.getEntriesByType('paint')"
                             ".map((e) => [e.name, e.startTime]))")
            loads.append((round(paints.get("first-contentful-paint", -1), 1),
                          round(page.js("return drovane.stats().firstFrame"), 1),
                          any(s[0] and s[1] is not None for s in seen)))
        print(json.dumps({"network": "1.6 Mbit/s, 150 ms",
                          "loading_indicator_painted_ms": sorted(x[0] for x in loads),
                          "first_frame_ms": sorted(x[1] for x in loads),
                          "progress_shown": all(x[2] for x in loads)}), flush=True)
    finally:
        host.close()


def first_frame(page, url):
    """Navigates; the first frame's time after navigation, in ms."""
    page.d.get(url)
    wait_for("the first frame", lambda: page.js(
        "return !!(window.drovane && drovane.stats().presents.length > 0)"), timeout=60)
    return round(page.js("const n = performance.getEntriesByType('navigation')[0];"
                         "return drovane.stats().firstFrame - n.startTime"), 1)


def tick_figures(page):
    """The gaps between the main timer's firings (the page loaded with
    ?trace) over games left to play themselves out, a thousand ticks, and
    what presenting a frame cost.  The page is polled lightly: the count of
    ticks, the recording read only when they have stopped."""
    gaps = []
    count = "return drovane.stats().ticks.length"
    for _ in range(20):
        done = len(results(page.js("return drovane.recording()")))
        first = page.js(count)
        page.press("Enter")
        deadline = time.monotonic() + 180
        last = -1
        while time.monotonic() < deadline:
            time.sleep(2)  # seldom: the test's own scripts run on the page's thread
            now = page.js(count)
            if now == last and len(results(page.js("return drovane.recording()"))) > done:
                break
            last = now
        else:
            raise Failure("no results within 3 minutes")
        ticks = page.js("return drovane.stats().ticks")[first:]
        gaps += [b - a for a, b in zip(ticks, ticks[1:])]
        page.press("Enter")
        if len(gaps) > 1000:
            break
    gaps.sort()
    costs = sorted(page.js("return drovane.stats().presentCosts"))
    return {
        "tick_gap_mean_ms": round(sum(gaps) / len(gaps), 3),
        "tick_gap_p99_ms": round(gaps[int(len(gaps) * 0.99)], 2),
        "tick_gap_max_ms": round(gaps[-1], 1),
        "ticks_measured": len(gaps),
        "present_median_ms": round(costs[len(costs) // 2], 3),
        "present_p99_ms": round(costs[int(len(costs) * 0.99)], 3),
        "scale": page.js("return drovane.scale()"),
    }


if __name__ == "__main__":
    sys.exit(harness.main(globals()))
