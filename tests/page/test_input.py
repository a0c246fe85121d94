#!/usr/bin/python3
"""The page's input, in every engine: the keypad's arrows, the touch
controls, a controller (its stick's hysteresis among it) and the hidden
page pausing the game.

    test_input.py --engine ENGINE --page DIR --sim DROVANE_SIM TEST...
"""
import os
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import (H, W, Failure, Skip, about_shown, events, in_a_game,  # noqa: E402
                     keyboard_enter, last_keys, menu_highlight, menu_shown, page_options,
                     results, start_game, wait_for)


def test_keypad(page, sim, args):
    """The keypad's arrows (NumLock off) hold the arrows in the game but send
    no key: in the system menu they move nothing."""
    page.open()
    def right_held_and_let_go(seen):
        page.key_down("NumpadRight")
        held = seen("the keypad's Right held", lambda rec: "keys R" in rec)
        page.key_up("NumpadRight")
        return held and seen("the keypad's Right let go", lambda rec: last_keys(rec) == "-")
    enter = keyboard_enter(page)
    in_a_game(page, "the keypad's Right held and let go", right_held_and_let_go,
              start_game(page, enter), enter)
    # In the menu, a key would move the highlight: the keypad's Up first
    # (nothing), then Up (from no highlight to the last item, About), Enter.
    # Had the keypad's Up sent a key, Up would highlight the item above
    # About, Close, and Enter would end the program.
    x, y = page.canvas_point(W // 2, H // 2)
    page.open_menu(x, y)
    wait_for("the system menu", lambda: menu_shown(page))
    page.press("NumpadUp")
    page.press("ArrowUp")
    page.press("Enter")
    wait_for("the About box (or the end)", lambda: about_shown(page)
             or not page.js("return drovane.running()"))
    if not about_shown(page):
        raise Failure("the keypad's Up moved the menu's highlight: it sent a key")


@page_options(touch=True)
def test_touch(page, sim, args):
    """On a touch screen the D-pad shows outside the playfield, holds the
    arrows while touched (two at once on a diagonal) and Enter starts."""
    if page.engine == "webkit":
        raise Skip("WebKitGTK's WebDriver has no touch input and no touch screen to emulate "
                   "(Chromium and Firefox run this test)")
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
    touch = page.touch

    def enter(what):
        n = events(page.recording(), "enter")
        touch("touchStart", [(pad[4], pad[5])])
        touch("touchEnd", [])
        wait_for(what, lambda: events(page.recording(), "enter") > n)

    cx, cy = pad[0] + pad[2] / 2, pad[1] + pad[3] / 2
    right, up_right = (pad[0] + pad[2] - 10, cy), (pad[0] + pad[2] - 15, pad[1] + 15)
    left, down = (pad[0] + 10, cy), (cx, pad[1] + pad[3] - 10)
    fingers = []  # on the screen now

    def put(kind, points):
        touch(kind, points)
        fingers[:] = [] if kind == "touchEnd" else points

    def lifted(step):
        """step, with the fingers it left on the screen lifted after it,
        whether its game ended or not."""
        def run(seen):
            try:
                return step(seen)
            finally:
                if fingers:
                    put("touchEnd", [])
        return run

    def right_then_let_go(seen):
        put("touchStart", [right])
        if not seen("Right held by touch", lambda rec: "keys R" in rec):
            return False
        put("touchEnd", [])
        return seen("the arrows let go", lambda rec: last_keys(rec) == "-")

    def diagonal(seen):
        put("touchStart", [right])
        if not seen("Right held by touch", lambda rec: "keys R" in rec):
            return False
        put("touchMove", [up_right])
        return seen("a diagonal held by touch", lambda rec: re.search(r"^keys (RU|UR)$", rec, re.M))

    def two_fingers(seen):
        put("touchStart", [left, down])
        return seen("two fingers holding Left and Down", lambda rec: re.search(r"^keys LD$", rec, re.M))

    # Each step is seen through in one game (the touch button's Enter
    # starts it), and taken again in a new one when a missile ends its game
    # first.  The next step goes on in the game that saw the last through.
    games = start_game(page, enter)
    games = in_a_game(page, "Right held and let go", lifted(right_then_let_go), games, enter)
    games = in_a_game(page, "a diagonal", lifted(diagonal), games, enter)
    in_a_game(page, "two fingers", lifted(two_fingers), games, enter)
    # The menu button opens the system menu.
    m = page.js("const r = document.getElementById('menu').getBoundingClientRect();"
                "return [r.left + r.width / 2, r.top + r.height / 2, r.width, r.height]")
    if m[2] < 48 or m[3] < 48:
        raise Failure(f"the menu button is smaller than 48 CSS px: {m}")
    touch("touchStart", [(m[0], m[1])])
    touch("touchEnd", [])
    wait_for("the menu button to open the system menu", lambda: menu_shown(page))


def test_hidden(page, sim, args):
    """A hidden page pauses a running game through its Enter command, as
    minimising does on the desktop; Enter resumes it.  (Firefox hides the
    page behind another tab; the other engines' headless pages never hide,
    and the document's visibility is stood in for.)"""
    page.open_to_hide()
    page.press("Enter")
    wait_for("the game to start", lambda: events(page.recording(), "timer") > 3)
    page.hide(True)
    wait_for("the pause", lambda: events(page.recording(), "enter") == 2)
    ticks = events(page.recording(), "timer")
    page.hide(False)
    page.press("Enter")
    wait_for("the game to resume", lambda: events(page.recording(), "enter") == 3
             and events(page.recording(), "timer") > ticks + 3 or results(page.recording()))


PAD = """
window.testPad = { reads: 0, index: 0, id: 'test pad', connected: true, mapping: 'standard',
  axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
navigator.getGamepads = () => { window.testPad.reads++; return [window.testPad]; };
"""


def test_gamepad(page, sim, args):
    """A controller (a stand-in for navigator.getGamepads): A starts the game,
    the left stick holds from half its travel and lets go below 45 %, the
    D-pad steers, B closes the menu and the About box, Back ends."""
    page.open(before=PAD)
    polls = lambda: page.presents()  # noqa: E731

    def press(button, what, cond):
        """Presses a button until cond, and lets go of it until the page has
        read the pad since (a press right after would be no new press)."""
        page.js(f"testPad.buttons[{button}].pressed = true")
        wait_for(what, cond)
        reads = page.js(f"testPad.buttons[{button}].pressed = false; return testPad.reads")
        wait_for("the page to read the pad", lambda: page.js("return testPad.reads") > reads + 1)

    def enter(what):
        """A, as Enter: from the title or the results screen."""
        n = events(page.recording(), "enter")
        press(0, what, lambda: events(page.recording(), "enter") > n)

    def steps(seen):
        mark = len(page.recording())

        def stick(v, what):
            """Sets the stick and waits for some frames at it (False where
            the game ended meanwhile)."""
            page.js(f"testPad.axes[0] = {v}")
            start = polls()
            return seen(what, lambda rec: polls() > start + 4)
        if not stick(0.4, "ticks with the stick below half"):
            return False
        if "keys R" in page.recording()[mark:]:
            raise Failure("the stick held Right below half its travel")
        page.js("testPad.axes[0] = 0.75")
        if not seen("the stick to hold Right", lambda rec: "keys R" in rec):
            return False
        # Back to 46 %: still held (the desktop's hysteresis); 44 %: let go.
        if not stick(0.46, "ticks with the stick back to 46 %"):
            return False
        if last_keys(page.recording()) != "R":
            raise Failure("the stick let go of Right above 45 % of its travel")
        page.js("testPad.axes[0] = 0.44")
        if not seen("the stick to let go below 45 %", lambda rec: last_keys(rec) == "-"):
            return False
        page.js("testPad.axes[0] = 0; testPad.buttons[12].pressed = true")
        return seen("the D-pad to hold Up", lambda rec: re.search(r"^keys U$", rec, re.M))

    def steps_let_go(seen):
        """steps, with the stick and the D-pad let go where its game ended."""
        if steps(seen):
            return True
        page.js("testPad.axes[0] = 0; testPad.buttons[12].pressed = false")
        return False

    in_a_game(page, "the controller's steps", steps_let_go, start_game(page, enter), enter)
    page.js("testPad.buttons[12].pressed = false")
    # B closes the system menu (and does nothing on the game itself).
    x, y = page.canvas_point(W // 2, H // 2)
    page.open_menu(x, y)
    wait_for("the system menu", lambda: menu_shown(page))
    page.js("testPad.buttons[1].pressed = true")
    wait_for("B to close the menu", lambda: not menu_shown(page))
    page.js("testPad.buttons[1].pressed = false")
    # The menu again, its About item by the D-pad and A; B closes the box.
    page.open_menu(x, y)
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


if __name__ == "__main__":
    sys.exit(harness.main(globals()))
