"""A WebDriver BiDi client on Python's standard library: a websocket client
(RFC 6455, text frames, client-masked) and the commands and events over it.

Firefox speaks BiDi itself on --remote-debugging-port; the page tests drive
it with this alone, no separate driver.
"""
import base64
import json
import os
import socket
import struct
import threading
import urllib.parse


class BidiError(Exception):
    pass


class WebSocket:
    def __init__(self, url, timeout):
        u = urllib.parse.urlsplit(url)
        self.sock = socket.create_connection((u.hostname, u.port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        path = (u.path or "/") + (f"?{u.query}" if u.query else "")
        self.sock.sendall((f"GET {path} HTTP/1.1\r\nHost: {u.hostname}:{u.port}\r\n"
                           "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                           f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n")
                          .encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise BidiError("the websocket closed during its handshake")
            head += chunk
        head, rest = head.split(b"\r\n\r\n", 1)
        self.buffer = bytearray(rest)
        if not head.startswith(b"HTTP/1.1 101"):
            raise BidiError(f"the websocket handshake was refused: {head[:200]!r}")
        self.sock.settimeout(None)  # the reader blocks; close() wakes it
        self.lock = threading.Lock()

    def _exactly(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(1 << 20)
            if not chunk:
                raise EOFError
            self.buffer += chunk
        got = bytes(self.buffer[:n])
        del self.buffer[:n]
        return got

    def _send(self, opcode, data):
        head = bytes([0x80 | opcode])
        n = len(data)
        if n < 126:
            head += bytes([0x80 | n])
        elif n < 1 << 16:
            head += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            head += bytes([0x80 | 127]) + struct.pack(">Q", n)
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(data))
        with self.lock:
            self.sock.sendall(head + mask + masked)

    def send(self, text):
        self._send(0x1, text.encode())

    def recv(self):
        """The next whole text message; EOFError once the peer has closed."""
        parts = []
        while True:
            b0, b1 = self._exactly(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._exactly(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._exactly(8))[0]
            mask = self._exactly(4) if b1 & 0x80 else None
            data = self._exactly(n)
            if mask:
                data = bytes(b ^ mask[i % 4] for i, b in enumerate(data))
            opcode = b0 & 0x0F
            if opcode == 0x8:
                raise EOFError
            if opcode == 0x9:
                self._send(0xA, data)
                continue
            if opcode == 0xA:
                continue
            parts.append(data)
            if b0 & 0x80:
                return b"".join(parts).decode()

    def close(self):
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()


class Bidi:
    """Commands answered by id; events kept for whoever listens."""

    def __init__(self, url, timeout):
        self.ws = WebSocket(url, timeout)
        self.timeout = timeout
        self.next_id = 0
        self.answers = {}
        self.cond = threading.Condition()
        self.closed = False
        self.listeners = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        try:
            while True:
                msg = json.loads(self.ws.recv())
                if "id" in msg and msg.get("type") != "event":
                    with self.cond:
                        self.answers[msg["id"]] = msg
                        self.cond.notify_all()
                else:
                    for listen in self.listeners:
                        listen(msg)
        except (EOFError, OSError, ValueError):
            with self.cond:
                self.closed = True
                self.cond.notify_all()

    def call(self, method, timeout=None, **params):
        with self.cond:
            self.next_id += 1
            n = self.next_id
        self.ws.send(json.dumps({"id": n, "method": method, "params": params}))
        with self.cond:
            if not self.cond.wait_for(lambda: n in self.answers or self.closed,
                                      timeout or self.timeout):
                raise BidiError(f"{method}: no answer")
            if n not in self.answers:
                raise BidiError(f"{method}: the browser closed the connection")
            msg = self.answers.pop(n)
        if msg.get("type") == "error" or "error" in msg:
            raise BidiError(f"{method}: {msg.get('error')}: {msg.get('message')}")
        return msg["result"]

    def close(self):
        self.ws.close()


def to_remote(v):
    """A Python value as a BiDi LocalValue."""
    if v is None:
        return {"type": "null"}
    if isinstance(v, bool):
        return {"type": "boolean", "value": v}
    if isinstance(v, (int, float)):
        return {"type": "number", "value": v}
    if isinstance(v, str):
        return {"type": "string", "value": v}
    if isinstance(v, (list, tuple)):
        return {"type": "array", "value": [to_remote(x) for x in v]}
    if isinstance(v, dict):
        return {"type": "object", "value": [[k, to_remote(x)] for k, x in v.items()]}
    raise TypeError(f"no BiDi value for {v!r}")


def from_remote(r):
    """A BiDi RemoteValue as a Python value (a node as its reference)."""
    t = r["type"]
    if t in ("undefined", "null"):
        return None
    if t in ("string", "boolean"):
        return r["value"]
    if t == "number":
        v = r["value"]
        if isinstance(v, str):  # NaN, -0, Infinity
            return float(v.replace("Infinity", "inf")) if v != "-0" else 0
        return v
    if t in ("array", "set"):
        return [from_remote(x) for x in r.get("value", [])]
    if t == "object":
        return {k if isinstance(k, str) else from_remote(k): from_remote(x)
                for k, x in r.get("value", [])}
    if t == "node":
        return {"sharedId": r["sharedId"]}
    return r.get("value")
