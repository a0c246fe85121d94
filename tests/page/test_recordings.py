#!/usr/bin/python3
"""The page's sessions and recordings, in every engine: a game played with
real keys replays natively to the page's results and last frame, a
recording made on the desktop opens and plays, and the program ends and
starts again with a seed of its own.

    test_recordings.py --engine ENGINE --page DIR --sim DROVANE_SIM TEST...
"""
import os
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import (SOON, H, W, Failure, events, expect_same, in_a_game,  # noqa: E402
                     keyboard_enter, results, settled, start_game, wait_for)


def seed_of(text):
    m = re.search(r"^seed (\d+)$", text, re.M)
    return m and int(m.group(1))


# The page's clock set back to the start of a calendar second, running at a
# fifth of its speed: whatever the real second, a restart soon after falls in
# the second the last start seeded from.
SLOW_CLOCK = """
const real = Date.now.bind(Date);
const t0 = real();
const second = arguments[0] * 1000;
Date.now = () => second + Math.floor((real() - t0) / 5);
"""


def test_end(page, sim, args):
    """Esc ends the program: the page says so and starts it again, with a
    new seed even when the restart falls in the second the first start
    seeded from; the system menu's Close ends it too."""
    page.open()
    seed = seed_of(page.recording())
    page.js(SLOW_CLOCK, seed)
    page.press("Escape")
    wait_for("the page to say the program ended", lambda: page.js(
        "return !document.getElementById('ended').hidden && !drovane.running()"))
    page.click_element("#again")
    again = wait_for("a new start", lambda: page.js("return drovane.running()")
                     and seed_of(page.recording()), timeout=2 * SOON)
    if again == seed:
        raise Failure(f"the start again, within the second of the first start, has its seed {seed}")
    wait_for("the new start's first frame", lambda: page.presents() > 0)
    x, y = page.canvas_point(W // 2, H // 2)
    page.open_menu(x, y)
    page.press("ArrowDown")  # Move, greyed: Enter leaves the menu open
    page.press("Enter")
    page.press("ArrowDown")  # Close
    page.press("Enter")
    wait_for("Close to end the program", lambda: page.js("return !drovane.running()"))


def play_to_results(page):
    """Plays a game with the keyboard: Enter, arrows held, a pause, Enter
    again, then waits for the explosion and the results screen.  A missile
    can end a game at any tick, and a slow machine lets the game run on
    between the steps: a game that ended before its arrows were seen in the
    recording is followed by a new one, where the steps start again."""
    def arrows(seen):
        page.key_down("ArrowRight")
        right = seen("Right held in the recording", lambda rec: re.search(r"^keys R$", rec, re.M))
        page.key_up("ArrowRight")
        if not right:
            return False
        page.key_down("ArrowUp")
        page.key_down("ArrowLeft")
        both = seen("Up and Left held in the recording",
                    lambda rec: re.search(r"^keys (UL|LU)$", rec, re.M))
        page.key_up("ArrowUp")
        page.key_up("ArrowLeft")
        return both
    enter = keyboard_enter(page)
    games = in_a_game(page, "its arrows", arrows, start_game(page, enter), enter)
    page.press("Enter")  # pause
    enters = events(page.recording(), "enter")
    page.press("Enter")  # resume
    wait_for("the resume", lambda: events(page.recording(), "enter") > enters)
    wait_for("the results of the game", lambda: len(results(page.recording())) > games,
             timeout=120)
    # The results screen has been drawn once its comment is written; let the
    # frames settle on it.
    return wait_for("the results screen to stay", lambda: settled(page), timeout=SOON)


def test_game(page, sim, args):
    """A game played with real keys: its recording (downloaded with "Save
    recording"), replayed by the native drovane-sim, gives the results the
    page showed and its last frame."""
    page.open()
    rgb, rec, _, _ = play_to_results(page)
    if "keys R" not in rec or "keys UL" not in rec and "keys LU" not in rec:
        raise Failure("the held arrows are not in the recording")
    expect_same("the results screen", rgb, sim.last_frame(rec))
    page.click_element("#save")
    path = wait_for("the downloaded recording", lambda: next(
        (os.path.join(page.downloads, f) for f in os.listdir(page.downloads)
         if f.endswith(".run")), None))
    saved = wait_for("the download to finish", lambda: (
        open(path, encoding="utf-8").read() if os.path.getsize(path) > 0 else None))
    # The session went on while it downloaded (the message timer never stops):
    # what was saved continues what the results screen was taken with.
    if not saved.startswith(rec):
        raise Failure("the downloaded recording does not continue drovane.recording()")
    expect_same("the results screen after the download", page.frame()[0], sim.last_frame(saved))
    # The native game's own results for the same events: the page's comments.
    _, folder = sim.run(saved, "--record", "again.run")
    again = open(os.path.join(folder, "again.run"), encoding="utf-8").read()
    if results(again) != results(saved):
        raise Failure(f"native results {results(again)} != the page's {results(saved)}")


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
    page.set_file("#file", path)
    wait_for("the replay to reach the desktop's last frame",
             lambda: page.frame()[0] == want, timeout=60, every=0.1)
    if page.recording() != desk:
        raise Failure("drovane.recording() is not the replayed recording")
    # A file that is no recording, dropped on the page: the page says why,
    # and offers a new start.  (Chromium drops it as a drag from outside;
    # the other engines' automation drags no files, so the drop is built in
    # the page.)
    bad = os.path.join(page.work, "bad.run")
    with open(bad, "w", encoding="utf-8") as f:
        f.write("seed 1\ninit\nfly away\n")
    x, y = page.canvas_point(W // 2, H // 2)
    page.drop_file(x, y, bad)
    why = wait_for("the reason the recording cannot play", lambda: page.js(
        "return !document.getElementById('ended').hidden &&"
        " document.getElementById('ended-why').textContent"))
    if "bad.run line 3: unknown command 'fly'" not in why:
        raise Failure(f"the page says {why!r} of a bad recording")


if __name__ == "__main__":
    sys.exit(harness.main(globals()))
