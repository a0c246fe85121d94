#!/usr/bin/python3
"""The page's figures (the README's table): first frame, tick gaps,
presenting, load size; printed as one line of JSON.

    measure.py [--engine ENGINE] --page DIR --sim DROVANE_SIM measure
"""
import json
import os
import sys
import zlib

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import results, wait_for  # noqa: E402


def measure(page, sim, args):
    """First frame, tick gaps, presenting at 4x, load size."""
    page.set_size(1600, 1450)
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
        "engine": page.engine,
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


EXTRA = {"measure": measure}

if __name__ == "__main__":
    sys.exit(harness.main(globals()))
