#!/usr/bin/python3
"""The page on many screens, in one headless Chromium a test (the DevTools
protocol's device emulation: viewport, device pixel ratio, a phone's touch
screen and mobile viewport):

  sharp    a table of viewports and device pixel ratios (1 to 4, odd and even
           scales, phones in both orientations, tablets, 4K): in a screenshot
           of the page, every game pixel is one k x k block of device pixels
           of its colour, the page's colour untouched around the picture, at
           the largest whole scale that fits the viewport
  layouts  phones from 320 CSS px wide and desktop windows: the game at the
           largest whole scale that fits, centred, every control inside the
           viewport and off the picture, the licence line whole (the folded
           bar opened from its button)
  touch    a touch screen beside a mouse and a keyboard (a laptop's): the
           touch controls show once the page is touched, and go away on a
           key or a controller's button

    screens_test.py --page DIR --sim DROVANE_SIM TEST...

(registered for Chromium alone; in another engine each test skips, saying why)
"""
import base64
import os
import struct
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import H, SOON, W, Failure, events, in_a_game, start_game, wait_for  # noqa: E402
from test_input import PAD  # noqa: E402

PAGE_COLOUR = bytes.fromhex("101014")


def emulate(page, width, height, dpr, touch):
    """The viewport of a device: a phone or a tablet has a touch screen and a
    mobile viewport.  Waits for the page to have refitted to it."""
    page.cdp("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5 if touch else 1)
    page.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height,
             deviceScaleFactor=dpr, mobile=touch)
    # The page says what it last fitted to: that viewport, with the touch
    # controls where the browser's pointer is coarse.  (A page that cannot
    # say is given the viewport and the frame after the resize event.)
    wait_for(f"the page to refit to {width} x {height} at {dpr}", lambda: page.js(
        "if (typeof drovane.layout !== 'function') return innerWidth === arguments[0] &&"
        "  innerHeight === arguments[1] && devicePixelRatio === arguments[2] &&"
        "  new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));"
        "const l = drovane.layout();"
        "return l.width === arguments[0] && l.height === arguments[1] && l.ratio === arguments[2] &&"
        " document.documentElement.classList.contains('touch-ui') === arguments[3]",
        width, height, dpr, touch))
    want = fitting(width, height, dpr)
    got = page.js("return drovane.scale()")
    if got != want:
        raise Failure(f"at {width} x {height}, {dpr}: the page shows at scale {got}, not {want}, "
                      f"the largest that fits")
    return want


def fitting(width, height, dpr):
    return max(1, min(int(width * dpr // W), int(height * dpr // H)))


def screenshot(page):
    """The viewport as the screen shows it, in device pixels: width, height,
    RGB bytes (ImageMagick's convert decodes the PNG)."""
    png = base64.b64decode(page.cdp("Page.captureScreenshot", format="png")["data"])
    w, h = struct.unpack(">II", png[16:24])
    rgb = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=png,
                         capture_output=True, check=True, timeout=120).stdout
    if len(rgb) != w * h * 3:
        raise Failure(f"a screenshot of {w} x {h} decoded to {len(rgb)} bytes")
    return w, h, rgb


def sharp_errors(page, k, dpr):
    """How the screenshot differs from the picture enlarged k times at the
    canvas's corner: device pixels of the picture that differ, and pixels
    of the page's colour in a ring two device pixels wide around it that
    changed."""
    rgb = page.frame()[0]
    left, top = page.js("const r = document.getElementById('drovane').getBoundingClientRect();"
                        "return [r.left, r.top]")
    x0, y0 = round(left * dpr), round(top * dpr)
    sw, sh, shot = screenshot(page)
    if x0 < 0 or y0 < 0 or x0 + W * k > sw or y0 + H * k > sh:
        return W * H * k * k, 0, f"the picture at ({x0}, {y0}) is not inside the {sw} x {sh} screen"
    bad = 0
    for gy in range(H):
        row = rgb[gy * W * 3:(gy + 1) * W * 3]
        want = b"".join(row[i:i + 3] * k for i in range(0, len(row), 3))
        for dy in range(k):
            at = ((y0 + gy * k + dy) * sw + x0) * 3
            got = shot[at:at + len(want)]
            if got != want:
                bad += sum(1 for i in range(0, len(want), 3) if got[i:i + 3] != want[i:i + 3])
    ring = 0
    for y in range(max(0, y0 - 2), min(sh, y0 + H * k + 2)):
        inside = y0 <= y < y0 + H * k
        xs = [x0 - 2, x0 - 1, x0 + W * k, x0 + W * k + 1] if inside else \
            range(x0 - 2, x0 + W * k + 2)
        ring += sum(1 for x in xs
                    if 0 <= x < sw and shot[(y * sw + x) * 3:(y * sw + x) * 3 + 3] != PAGE_COLOUR)
    return bad, ring, f"the picture at ({x0}, {y0}) of the {sw} x {sh} screen"


DESK, TOUCH = False, True
# CSS width, height, device pixel ratio, a touch screen (phones and tablets).
SHARP = [
    (1000, 800, 1, DESK), (1280, 857, 1, DESK), (3840, 2160, 1, DESK),      # k 2, 3, 7
    (1920, 1080, 1.25, DESK), (500, 600, 1.25, DESK),                      # k 4, 1
    (900, 700, 1.5, DESK), (1000, 800, 1.5, DESK),                         # k 3, 4
    (900, 560, 1.75, DESK), (1280, 720, 1.75, DESK),                       # k 3, 4
    (1920, 1080, 2, DESK), (900, 800, 2, DESK), (800, 600, 2, DESK),       # k 7, 5, 4
    (1280, 720, 2.25, DESK), (1000, 700, 2.5, DESK), (700, 560, 2.5, DESK),  # k 5, 6, 5
    (1280, 720, 3, DESK), (1000, 600, 3.5, DESK), (800, 600, 4, DESK),     # k 7, 7, 8
    (960, 540, 4, DESK),                                                   # k 7
    (320, 568, 2, TOUCH), (568, 320, 2, TOUCH),                            # k 1, 2
    (375, 667, 2, TOUCH), (667, 375, 2, TOUCH),                            # k 2, 2
    (360, 640, 3, TOUCH), (640, 360, 3, TOUCH),                            # k 3, 3
    (412, 915, 2.625, TOUCH), (915, 412, 2.625, TOUCH),                    # k 3, 3
    (393, 851, 2.75, TOUCH), (851, 393, 2.75, TOUCH),                      # k 3, 3
    (384, 832, 2.25, TOUCH), (412, 892, 1.75, TOUCH),                      # k 2, 2
    (390, 844, 3, TOUCH), (844, 390, 3, TOUCH),                            # k 3, 4
    (430, 932, 3, TOUCH), (932, 430, 3, TOUCH),                            # k 3, 4
    (360, 740, 4, TOUCH), (740, 360, 4, TOUCH),                            # k 4, 5
    (820, 1180, 2, TOUCH), (1180, 820, 2, TOUCH),                          # k 5, 5
    (768, 1024, 2, TOUCH), (1024, 768, 2, TOUCH),                          # k 4, 5
    (800, 1280, 1.5, TOUCH), (1280, 800, 1.5, TOUCH),                      # k 3, 4
    (1024, 1366, 2, TOUCH), (1366, 1024, 2, TOUCH),                        # k 6, 7
]


def test_sharp(page, sim, args):
    """Every case of the table, in one browser, the viewport changed under the
    running page; every case that fails is reported."""
    page.open()
    failures = []
    for width, height, dpr, touch in SHARP:
        try:
            k = emulate(page, width, height, dpr, touch)
        except Failure as e:
            failures.append(str(e))
            continue
        bad, ring, where = sharp_errors(page, k, dpr)
        if bad or ring:
            failures.append(f"{width} x {height} at {dpr}, scale {k}: {bad} device pixels differ "
                            f"from the {k} x {k} enlargement, {ring} of the page's colour around "
                            f"it changed ({where})")
    if failures:
        raise Failure(f"{len(failures)} of {len(SHARP)} screens:\n  " + "\n  ".join(failures))


# What the layouts test reads of the page: the picture's box, the scale, the
# bar's place, and every control shown, each as [name, left, top, right,
# bottom] in CSS pixels.
LAYOUT = """
const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
const controls = [];
for (const e of document.querySelectorAll('#bar button, #more, #dpad, #enter, #menu')) {
  const r = e.getBoundingClientRect();
  if (r.width > 0 && r.height > 0 && getComputedStyle(e).display !== 'none' &&
      getComputedStyle(e.closest('#bar, .touch') || e).display !== 'none')
    controls.push([e.id || e.textContent, ...box(e)]);
}
return { game: box(document.getElementById('drovane')), scale: drovane.scale(),
         bar: document.documentElement.dataset.bar, controls,
         step: (() => { for (let p = 1; p <= 64; ++p) if (Math.abs(p * devicePixelRatio -
           Math.round(p * devicePixelRatio)) < 1e-4) return p; return 1; })() };
"""

# The licence line: whole (not clipped by its box or the viewport) and not
# covered where it is.
LICENCE = """
const n = [...document.querySelectorAll('#bar .notice')].find((e) => e.textContent.includes('WenQuanYi'));
const r = n.getBoundingClientRect();
if (!(r.width > 0 && r.height > 0)) return 'not shown';
if (r.left < 0 || r.top < 0 || r.right > innerWidth || r.bottom > innerHeight)
  return `outside the viewport: ${JSON.stringify(r)}`;
if (n.scrollWidth > n.clientWidth + 1 || n.scrollHeight > n.clientHeight + 1) return 'clipped';
for (const [x, y] of [[r.left + 1, r.top + 1], [r.right - 1, r.bottom - 1], [r.left + 1, r.bottom - 1]]) {
  const e = document.elementFromPoint(x, y);
  if (e !== n && !n.contains(e)) return `covered at (${x}, ${y}) by ${e && (e.id || e.tagName)}`;
}
return '';
"""

# A point of the page outside the opened bar (where a player presses to
# put it away): the page's centre unless the bar's buttons are there, else
# a corner of the picture.
ELSEWHERE = """
const g = document.getElementById('drovane').getBoundingClientRect();
const bar = document.getElementById('bar');
for (const [x, y] of [[innerWidth / 2, innerHeight / 2], [g.left + 4, g.top + 4], [g.right - 4, g.top + 4],
                      [g.left + 4, g.bottom - 4], [g.right - 4, g.bottom - 4]]) {
  const e = document.elementFromPoint(x, y);
  if (e && !bar.contains(e) && e.id !== 'more') return [x, y];
}
return [innerWidth / 2, innerHeight / 2];
"""

LAYOUTS = [
    (320, 568, 2, TOUCH), (568, 320, 2, TOUCH), (360, 640, 3, TOUCH), (640, 360, 3, TOUCH),
    (375, 667, 2, TOUCH), (667, 375, 2, TOUCH), (390, 844, 3, TOUCH), (844, 390, 3, TOUCH),
    (412, 915, 2.625, TOUCH), (915, 412, 2.625, TOUCH), (430, 932, 3, TOUCH), (932, 430, 3, TOUCH),
    (1024, 768, 2, TOUCH), (768, 1024, 2, TOUCH),
    (1280, 857, 1, DESK), (1000, 800, 1, DESK), (1366, 768, 1, DESK), (1920, 1080, 1, DESK),
    (1920, 1080, 2, DESK), (700, 600, 1, DESK),
]


def overlap(a, b):
    return a[0] < b[2] - 0.01 and b[0] < a[2] - 0.01 and a[1] < b[3] - 0.01 and b[1] < a[3] - 0.01


def test_layouts(page, sim, args):
    """Each screen of the table: the largest whole scale, the picture centred
    across the viewport (within one step of whole device pixels) unless the
    bar stands beside it, every control inside the viewport, off the picture
    and off the others, and the licence line whole, the folded bar opened
    from its button and closed again by a press elsewhere."""
    page.open()
    failures = []
    for width, height, dpr, touch in LAYOUTS:
        where = f"{width} x {height} at {dpr}"
        try:
            emulate(page, width, height, dpr, touch)
        except Failure as e:
            failures.append(str(e))
            continue
        got = page.js(LAYOUT)
        game = got["game"]
        if got["bar"] != "side" and abs((game[0] + game[2]) / 2 - width / 2) > got["step"]:
            failures.append(f"{where}: the picture ({game[0]:.1f} to {game[2]:.1f}) is not centred")
        for name, *box in got["controls"]:
            if box[0] < 0 or box[1] < 0 or box[2] > width or box[3] > height:
                failures.append(f"{where}: {name} at {box} is outside the viewport")
            if overlap(box, game):
                failures.append(f"{where}: {name} at {box} lies over the picture {game}")
        for i, (name, *box) in enumerate(got["controls"]):
            for other, *box2 in got["controls"][i + 1:]:
                if overlap(box, box2):
                    failures.append(f"{where}: {name} and {other} overlap")
        if got["bar"] == "folded":
            page.d.find_element("id", "more").click()
            wait_for(f"{where}: the bar opened", lambda: page.js(
                "return document.documentElement.dataset.bar === 'open'"))
            for name, *box in page.js(LAYOUT)["controls"]:
                if box[0] < 0 or box[1] < 0 or box[2] > width or box[3] > height:
                    failures.append(f"{where}: {name} of the opened bar at {box} is outside the viewport")
        why = page.js(LICENCE)
        if why:
            failures.append(f"{where} (the bar {got['bar']}): the licence line is {why}")
        if got["bar"] == "folded":
            page.click(*page.js(ELSEWHERE))
            wait_for(f"{where}: the bar folded again", lambda: page.js(
                "return document.documentElement.dataset.bar === 'folded'"))
            if not page.js("return document.getElementById('records').hidden"):
                failures.append(f"{where}: the press that folded the bar opened the records panel")
                page.js("document.querySelector('#records .records-close').click()")
    if failures:
        raise Failure(f"{len(failures)} faults:\n  " + "\n  ".join(failures))


def test_touch(page, sim, args):
    """A laptop's touch screen: the primary pointer is the mouse (no touch
    controls), a touch on the page shows them, beside the game at the same
    scale, and the D-pad steers; a key puts them away, a touch brings them
    back, a controller's button puts them away again."""
    page.open(before=PAD)
    if page.js("return matchMedia('(pointer: coarse)').matches"):
        raise Failure("the browser's primary pointer is coarse")

    def pad_shown():
        return page.js("const r = document.getElementById('dpad').getBoundingClientRect();"
                       "return r.width > 0 ? [r.left, r.top, r.width, r.height] : null")
    if pad_shown():
        raise Failure("the touch controls show before any touch")
    k = page.js("return drovane.scale()")
    x, y = page.canvas_point(W // 2, H // 2)

    def tap(px, py):
        page.cdp("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": px, "y": py}])
        page.cdp("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
    tap(x, y)
    pad = wait_for("the touch controls after a touch", pad_shown)
    if page.js("return drovane.scale()") != k:
        raise Failure(f"showing the touch controls changed the scale from {k}")
    game = page.js("const r = document.getElementById('drovane').getBoundingClientRect();"
                   "return [r.left, r.top, r.right, r.bottom]")
    if overlap([pad[0], pad[1], pad[0] + pad[2], pad[1] + pad[3]], game):
        raise Failure(f"the D-pad {pad} lies over the picture {game}")
    button = page.js("const r = document.getElementById('enter').getBoundingClientRect();"
                     "return [r.left + r.width / 2, r.top + r.height / 2]")

    def enter(what):
        n = events(page.recording(), "enter")
        tap(*button)
        wait_for(what, lambda: events(page.recording(), "enter") > n)

    def right_held(seen):
        page.cdp("Input.dispatchTouchEvent", type="touchStart",
                 touchPoints=[{"x": pad[0] + pad[2] - 8, "y": pad[1] + pad[3] / 2}])
        held = seen("Right held by the D-pad", lambda rec: "keys R" in rec)
        page.cdp("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        return held
    in_a_game(page, "the D-pad held", right_held, start_game(page, enter), enter)
    page.press("ArrowLeft")
    wait_for("a key to put the touch controls away", lambda: not pad_shown())
    tap(x, y)
    wait_for("the touch controls after another touch", pad_shown)
    page.js("testPad.buttons[12].pressed = true")
    wait_for("a controller to put the touch controls away", lambda: not pad_shown(), timeout=SOON)
    page.js("testPad.buttons[12].pressed = false")


if __name__ == "__main__":
    sys.exit(harness.main(globals()))
