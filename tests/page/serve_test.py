#!/usr/bin/python3
"""./web's server (tools/web/serve.py): it says where it serves, serves
WebAssembly as application/wasm and the page's files as they are, refuses
a port in use with a message, and stops on Ctrl+C (SIGINT).

    serve_test.py SERVE_PY
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import urllib.request


def fail(why):
    print(f"FAIL: {why}")
    sys.exit(1)


def main():
    with tempfile.TemporaryDirectory(prefix="drovane-serve-") as work:
        run(sys.argv[1], work)
    print("ok")


def run(serve, work):
    """The checks, with the folders they serve in work (removed after)."""
    folder = os.path.join(work, "page")
    os.mkdir(folder)
    with open(os.path.join(folder, "index.html"), "w") as f:
        f.write("<!DOCTYPE html><title>t</title>")
    with open(os.path.join(folder, "drovane.wasm"), "wb") as f:
        f.write(b"\0asm\1\0\0\0")
    p = subprocess.Popen([sys.executable, serve, "--quiet", "--port", "0", folder],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        line = p.stdout.readline()  # bounded by the server's start; it prints at once
        m = re.match(r"Drovane is served on http://127\.0\.0\.1:(\d+)/ \(Ctrl\+C stops\)$",
                     line.strip())
        if not m:
            fail(f"the first line is {line!r}")
        port = m.group(1)
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/drovane.wasm", timeout=10) as r:
            if r.headers["Content-Type"] != "application/wasm":
                fail(f"the wasm is served as {r.headers['Content-Type']}")
            if r.read() != b"\0asm\1\0\0\0":
                fail("the wasm's bytes changed")
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/", timeout=10) as r:
            if b"<title>t</title>" not in r.read():
                fail("/ is not index.html")
        busy = subprocess.run([sys.executable, serve, "--port", port, folder],
                              capture_output=True, text=True, timeout=30)
        if busy.returncode != 1 or f"port {port} on 127.0.0.1 is in use" not in busy.stderr \
                or "--port N" not in busy.stderr:
            fail(f"a port in use gave {busy.returncode}: {busy.stderr!r}")
        empty = os.path.join(work, "empty")
        os.mkdir(empty)
        none = subprocess.run([sys.executable, serve, "--port", "0", empty],
                              capture_output=True, text=True, timeout=30)
        if none.returncode != 1 or "./web --build" not in none.stderr:
            fail(f"a folder without a page gave {none.returncode}: {none.stderr!r}")
        p.send_signal(signal.SIGINT)
        try:
            out, _ = p.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            fail("Ctrl+C did not stop the server")
        if p.returncode != 0 or "stopped" not in out:
            fail(f"Ctrl+C: exit {p.returncode}, {out!r}")
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()


if __name__ == "__main__":
    main()
