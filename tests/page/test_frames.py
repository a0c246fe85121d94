#!/usr/bin/python3
"""What the page shows, in every engine: the title frame, the About box, the
scale (fitting, stepping, fullscreen) and sharp blocks at several device
pixel ratios.

    test_frames.py --engine ENGINE --page DIR --sim DROVANE_SIM [--about ABOUT] TEST...
"""
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import (H, W, Failure, Skip, check_blocks, differing, events,  # noqa: E402
                     expect_same, open_about, results, wait_for)


def test_title(page, sim, args):
    """The first frame (the title screen) is drovane-sim's, pixel for pixel."""
    page.open()
    rgb, rec, w, h = page.frame()
    if (w, h) != (W, H):
        raise Failure(f"the canvas is {w} x {h}")
    if not re.search(r"^seed \d+$", rec, re.M):
        raise Failure("the recording has no seed line:\n" + rec[:300])
    expect_same("the title frame", rgb, sim.last_frame(rec))
    # The page's title and icon are the game's: its window's caption (the
    # desktop's window is titled exactly so) and the 32 x 32 image of its icon.
    title, icon = page.js("return [document.title, document.querySelector('link[rel=icon]').href]")
    if title != "Drovane":
        raise Failure(f"the page's title is {title!r}, not the game window's 'Drovane'")
    if not icon.startswith("data:image/png;base64,"):
        raise Failure(f"the page's icon is {icon[:60]!r}, not the game's")
    # The browser keeps its own keys; the game's keys do not scroll the page
    # or zoom it.
    kept = page.js("""
        const cases = [['F5', 'F5', {}], ['F11', 'F11', {}], ['w', 'KeyW', {ctrlKey: true}],
                       ['r', 'KeyR', {ctrlKey: true}], ['l', 'KeyL', {ctrlKey: true}],
                       ['ArrowUp', 'ArrowUp', {}], [' ', 'Space', {}],
                       ['=', 'Equal', {ctrlKey: true}], ['F4', 'F4', {altKey: true}]];
        return cases.map(([key, code, mods]) => {
          const e = new KeyboardEvent('keydown', {key, code, cancelable: true, bubbles: true, ...mods});
          window.dispatchEvent(e);
          window.dispatchEvent(new KeyboardEvent('keyup', {key, code, bubbles: true, ...mods}));
          return [key, e.defaultPrevented];
        });""")
    # (Alt+F4 goes last: the game closes on it, and an engine may run the
    # game between two of these events.)
    want = [["F5", False], ["F11", False], ["w", False], ["r", False], ["l", False],
            ["ArrowUp", True], [" ", True], ["=", True], ["F4", False]]
    if kept != want:
        raise Failure(f"keys kept from the browser (key, prevented): {kept}, want {want}")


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
    page.click_element(".dialog .caption-close")
    wait_for("the close button to close the About box",
             lambda: page.js("return !document.querySelector('.dialog')"))
    if not page.js("return drovane.running()"):
        raise Failure("closing the About box ended the program")


def scale_key(page, key):
    page.chord("Control", key)


def stored_scale(page):
    return page.js("return localStorage.getItem('drovane.scale')")


def largest_fit(page, above=0):
    """The scale, once it is above the given one and the largest at which
    the picture fits the stage (the viewport less the page's bar)."""
    k, w, h, r = page.js("const s = document.getElementById('stage').getBoundingClientRect();"
                         "return [drovane.scale(), s.width, s.height, devicePixelRatio]")
    fit = max(1, min(int(w * r // W), int(h * r // H)))
    return k if k > above and k == fit else None


def test_resize(page, sim, args):
    """The picture is at the largest whole scale that fits, in device pixels,
    and refits when the viewport changes; Ctrl+- steps down and is
    remembered, Ctrl+= never beyond what fits."""
    page.open()
    k1 = page.js("return drovane.scale()")
    page.set_size(1400, 1200)
    k2 = wait_for("a larger scale, the largest that fits", lambda: largest_fit(page, above=k1))
    size = page.js("const r = document.getElementById('drovane').getBoundingClientRect();"
                   "return [r.width * devicePixelRatio, r.height * devicePixelRatio]")
    if size != [W * k2, H * k2]:
        raise Failure(f"at scale {k2} the canvas covers {size} device pixels")
    inner = page.js("return [innerWidth * devicePixelRatio, innerHeight * devicePixelRatio]")
    if W * (k2 + 1) <= inner[0] and H * (k2 + 1) <= inner[1] - 60:
        raise Failure(f"scale {k2} is not the largest that fits {inner}")
    # Ctrl+= at the largest that fits changes nothing and keeps nothing: a
    # scale beyond the fit must not come back in a larger window.  Enter,
    # after it, shows when the game has had the key.
    scale_key(page, "=")
    page.press("Enter")
    wait_for("Enter after Ctrl+=", lambda: events(page.recording(), "enter") >= 1)
    kept = stored_scale(page)
    if kept is not None and int(kept) > k2:
        raise Failure(f"Ctrl+= at the largest scale that fits ({k2}) kept scale {kept}")
    if page.js("return drovane.scale()") != k2:
        raise Failure("Ctrl+= at the largest scale that fits changed the scale")
    scale_key(page, "-")
    wait_for("Ctrl+- to step down", lambda: page.js("return drovane.scale()") == k2 - 1)
    if stored_scale(page) != str(k2 - 1):
        raise Failure("the chosen scale is not remembered")
    page.reload()
    wait_for("the remembered scale after a reload", lambda: page.js(
        "return window.drovane && drovane.scale()") == k2 - 1)
    page.set_size(700, 600)
    wait_for("a smaller scale", lambda: page.js("return drovane.scale()") < k2 - 1)
    # Ctrl+0: back to the largest that fits, and nothing remembered.
    page.set_size(1400, 1200)
    wait_for("the remembered scale again", lambda: page.js("return drovane.scale()") == k2 - 1)
    scale_key(page, "0")
    wait_for("Ctrl+0 to go back to the largest scale", lambda: page.js("return drovane.scale()") == k2)
    if stored_scale(page) is not None:
        raise Failure("Ctrl+0 left a scale remembered")


FITS_SCREEN = ("const r = document.getElementById('drovane').getBoundingClientRect();"
               "return document.fullscreenElement && r.width * devicePixelRatio === 327 * drovane.scale()"
               " && Math.floor(Math.min(innerWidth * devicePixelRatio / 327,"
               " innerHeight * devicePixelRatio / 277)) === drovane.scale()")


def test_fullscreen(page, sim, args):
    """The Fullscreen button and Alt+Enter fill the screen with the game at
    the largest whole scale that fits it, and back."""
    if page.engine == "firefox":
        raise Skip("headless Firefox refuses every fullscreen request (a fullscreenerror event, "
                   "even after a trusted click; document.hasFocus() stays false there); "
                   "Chromium and WebKit run this test")
    page.open()
    k = page.js("return drovane.scale()")
    page.click_element("#fullscreen")
    wait_for("fullscreen from the button", lambda: page.js("return !!document.fullscreenElement"))
    wait_for("the refit to the screen", lambda: page.js(FITS_SCREEN))
    page.press("Escape")  # the browser leaves fullscreen; the game gets Esc too
    page.open()
    page.chord("Alt", "Enter")
    wait_for("fullscreen from Alt+Enter", lambda: page.js("return !!document.fullscreenElement"))
    if events(page.recording(), "enter"):
        raise Failure("Alt+Enter reached the game as Enter")
    page.chord("Alt", "Enter")
    wait_for("Alt+Enter to leave fullscreen", lambda: page.js("return !document.fullscreenElement"))
    wait_for("the window's scale again", lambda: page.js("return drovane.scale()") == k)


# Device pixel ratios and viewports (CSS pixels) of the sharpness check.
RATIOS = ((2, 900, 800), (1.5, 1000, 760), (3, 1000, 800), (1.25, 1000, 800), (1, 1000, 800))


def test_hidpi(page, sim, args):
    """At several device pixels to the CSS pixel the scale is counted in
    device pixels and every game pixel shows as a sharp k x k block of its
    colour on the screen (a screenshot at device resolution)."""
    page.open()
    done = []
    for dpr, width, height in RATIOS:
        if not page.set_viewport(width, height, dpr):
            continue  # the engine's automation cannot set that ratio (said below)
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
        done.append(dpr)
    # The About box too, at 2 device pixels a CSS pixel.
    page.set_viewport(900, 800, 2)
    wait_for("the page at 2 device pixels a CSS pixel", lambda: page.js("return devicePixelRatio") == 2)
    page.js("window.dispatchEvent(new Event('resize'))")
    x, y = page.canvas_point(W // 2, H // 2)
    open_about(page, x, y, "the About box")
    check_blocks(page, ".dialog canvas", 20, 10, 40, 2, page.js("return drovane.scale()"))
    left = [r[0] for r in RATIOS if r[0] not in done]
    if left:
        # WebKitGTK's device pixel ratio is GTK's window scale, a whole number;
        # Chromium and Firefox check the others.
        print(f"  ({page.engine} sets whole ratios only: {left} checked in the other engines)")


if __name__ == "__main__":
    sys.exit(harness.main(globals()))
