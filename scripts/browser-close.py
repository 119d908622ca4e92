#!/usr/bin/env python3
"""Asks a headless browser to quit the orderly way, so that it writes its cache as on a normal quit.

  browser-close.py devtools <Chromium profile>   DevTools protocol Browser.close; the port and path come
                                                 from DevToolsActivePort in the profile
  browser-close.py bidi <Firefox log>            WebDriver BiDi session.new then browser.close; the address
                                                 comes from the "WebDriver BiDi listening on ws://..." line
                                                 that Firefox started with --remote-debugging-port prints
Exits non-zero when the browser could not be reached (the caller then falls back to a signal).
"""
import base64
import json
import os
import re
import socket
import struct
import sys
import time


def connect(port, path):
    s = socket.create_connection(("127.0.0.1", port), timeout=30)
    key = base64.b64encode(os.urandom(16)).decode()
    s.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (path, port, key)).encode())
    reply = b""
    while b"\r\n\r\n" not in reply:
        chunk = s.recv(4096)
        if not chunk:
            raise OSError("the browser closed the connection")
        reply += chunk
    if b" 101 " not in reply.split(b"\r\n")[0]:
        raise OSError("no WebSocket: " + reply.split(b"\r\n")[0].decode(errors="replace"))
    return s, reply.split(b"\r\n\r\n", 1)[1]


def send(s, message):
    payload = json.dumps(message).encode()
    mask = os.urandom(4)
    if len(payload) < 126:
        length = bytes([0x80 | len(payload)])
    else:
        length = bytes([0x80 | 126]) + struct.pack(">H", len(payload))
    s.sendall(bytes([0x81]) + length + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))


def receive(s, pending):
    """One text frame from the browser (its frames are not masked)."""
    def take(n):
        nonlocal pending
        while len(pending) < n:
            chunk = s.recv(65536)
            if not chunk:
                raise OSError("the browser closed the connection")
            pending += chunk
        data, pending = pending[:n], pending[n:]
        return data
    head = take(2)
    length = head[1] & 0x7F
    if length == 126:
        length = struct.unpack(">H", take(2))[0]
    elif length == 127:
        length = struct.unpack(">Q", take(8))[0]
    return json.loads(take(length) or b"{}"), pending


def answer_to(s, pending, wanted):
    while True:
        message, pending = receive(s, pending)
        if message.get("id") == wanted:
            if message.get("type") == "error" or "error" in message:
                raise OSError("the browser refused: %s" % message)
            return pending


def devtools(profile):
    port, path = open(os.path.join(profile, "DevToolsActivePort")).read().split()[:2]
    s, pending = connect(int(port), path)
    send(s, {"id": 1, "method": "Browser.close"})
    try:
        s.recv(4096)
    except OSError:
        pass


def bidi(log):
    for _ in range(100):
        found = re.search(r"WebDriver BiDi listening on ws://[^:]+:(\d+)", open(log, errors="replace").read())
        if found:
            break
        time.sleep(0.1)
    else:
        raise OSError("Firefox printed no WebDriver BiDi address")
    s, pending = connect(int(found.group(1)), "/session")
    send(s, {"id": 1, "method": "session.new", "params": {"capabilities": {}}})
    pending = answer_to(s, pending, 1)
    send(s, {"id": 2, "method": "browser.close", "params": {}})
    try:
        answer_to(s, pending, 2)
    except OSError:
        pass  # the browser may go before it answers


try:
    {"devtools": devtools, "bidi": bidi}[sys.argv[1]](sys.argv[2])
except (OSError, ValueError, KeyError, IndexError) as e:
    sys.stderr.write("browser-close: %s\n" % e)
    sys.exit(1)
