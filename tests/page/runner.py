"""Runs named page tests as page_test.py runs its own: each in a headless
Chromium of its own (page_test.Page) with a temporary folder that is removed
when it passes, printing "ok NAME" or "FAIL NAME: why"; exit 1 when one
failed.  A test marked no_browser gets no page; args.work is the folder.

    run(TESTS, __doc__)   in a test file's main
"""
import argparse
import os
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from page_test import SOON, Failure, Page, Sim  # noqa: E402


def no_browser(test):
    test.no_browser = True
    return test


def run(tests, doc):
    ap = argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--page", required=True, help="the built page (build-web/page)")
    ap.add_argument("--sim", help="the native drovane-sim")
    ap.add_argument("--source", help="the source tree (the tests of ./web)")
    ap.add_argument("tests", nargs="+", choices=sorted(tests))
    args = ap.parse_args()
    if not os.path.isfile(os.path.join(args.page, "drovane.wasm")):
        print(f"no browser build in {args.page} (./web --build makes it)", file=sys.stderr)
        return 1
    failed = 0
    for name in args.tests:
        test = tests[name]
        work = tempfile.mkdtemp(prefix=f"drovane-page-{name}-")
        page = None
        ok = False
        args.work = work
        try:
            if not getattr(test, "no_browser", False):
                page = Page(args.page, work)
            test(page, Sim(args.sim, work) if args.sim else None, args)
            print(f"ok {name}", flush=True)
            ok = True
        except Exception as e:  # a Failure, or the page not as the test expects it
            failed += 1
            why = str(e) if isinstance(e, Failure) else f"{type(e).__name__}: {str(e).splitlines()[0]}"
            print(f"FAIL {name}: {why}", flush=True)
            if page:
                try:
                    page.d.save_screenshot(os.path.join(work, "fail.png"))
                    print(f"  (screenshot: {work}/fail.png)")
                except Exception:
                    pass
        finally:
            if page:
                page.close()
            if ok:
                remove(work)
    return 1 if failed else 0


def remove(folder):
    """Removes a test's folder, again while the browser's last processes,
    which outlive the one that was waited for, still write its profile."""
    deadline = time.monotonic() + SOON
    while True:
        shutil.rmtree(folder, ignore_errors=True)
        if not os.path.exists(folder) or time.monotonic() > deadline:
            return
        time.sleep(0.1)
