#!/usr/bin/env python3
"""Serves a folder of static files (the browser build's page) on 127.0.0.1.

    serve.py [--port N] [--quiet] FOLDER
    serve.py --check [--port N]

Prints the address once it listens; Ctrl+C stops it.  --check only tries the
port (./web does before it builds): exit 0 where it is free, else the
message below and 1.  WebAssembly is served
as application/wasm, which the browser's streaming compile asks for, and
nothing is cached, so a rebuilt page shows on the next load.  A port in use
ends it with a message naming the port and the option to choose another.
"""
import argparse
import errno
import functools
import http.server
import os
import signal
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".run": "text/plain; charset=utf-8",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if not self.server.quiet:
            super().log_message(format, *args)


def listen(port, handler):
    """The server on 127.0.0.1:port; None, said, where it cannot listen."""
    try:
        return http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as e:
        if e.errno == errno.EADDRINUSE:
            print(f"web: port {port} on 127.0.0.1 is in use (another ./web?); "
                  f"choose another with --port N", file=sys.stderr)
        else:
            print(f"web: cannot listen on 127.0.0.1:{port}: {e.strerror}", file=sys.stderr)
        return None


def main():
    parser = argparse.ArgumentParser(prog="web", description="Serves the browser build's page.")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--quiet", action="store_true", help="log no requests")
    parser.add_argument("--check", action="store_true", help="only try the port")
    parser.add_argument("folder", nargs="?")
    args = parser.parse_args()
    if not 0 <= args.port <= 65535:
        print(f"web: --port {args.port}: not a port number (0 to 65535)", file=sys.stderr)
        return 2
    if args.check:
        server = listen(args.port, http.server.BaseHTTPRequestHandler)
        if server is None:
            return 1
        server.server_close()
        return 0
    if args.folder is None:
        parser.error("the folder to serve is missing")
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        print(f"web: no page in {args.folder} (build it first: ./web --build)", file=sys.stderr)
        return 1
    server = listen(args.port, functools.partial(Handler, directory=args.folder))
    if server is None:
        return 1
    server.quiet = args.quiet
    # Ctrl+C stops it, even where it was started with SIGINT ignored (a
    # shell's background job); so does SIGTERM.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    print(f"Drovane is served on http://127.0.0.1:{server.server_address[1]}/ "
          f"(Ctrl+C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        print("\nweb: stopped", flush=True)
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
