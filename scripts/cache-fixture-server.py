#!/usr/bin/env python3
"""Serves the media fixtures on 127.0.0.1 for the cache fixture script.

Every response may be cached for a year and carries an ETag and a Last-Modified date. A "Range:" request
is answered with 206 and the bytes asked for. "/videoplayback?id=3" stands for an address whose last path
segment has no extension; "/done" tells the script that the page has fetched everything.
Paths that start with a mode give the file after it in that mode:
  /gzip/<file>, /deflate/<file>, /br/<file>, /zstd/<file>  the whole file, encoded (Content-Encoding)
  /pieces/<file>   an open range ("bytes=N-") is answered with at most 4 KiB
  /slow/<file>     the answer trickles out (the page leaves before it ends)
  /stall/<file>    the first 264 KiB at once, then the rest trickles out (Firefox writes the first 256 KiB
                   chunk of its entry to disk before the answer ends)
"/videoplayback?...&itag=N&range=A-B&..." is a slice of a stream as streaming sites fetch it: the rendition
named by itag (SLICED), bytes A to B answered with 200 and only those bytes; other parameters are ignored.
Usage: cache-fixture-server.py <folder> <port file> <done file>
"""
import email.utils
import gzip
import hashlib
import http.server
import os
import re
import subprocess
import sys
import time
import urllib.parse
import zlib

FOLDER, PORT_FILE, DONE_FILE = sys.argv[1:4]
ALIASES = {"/videoplayback": "/videoplayback.mp4"}
ENCODINGS = ("gzip", "deflate", "br", "zstd")
PIECE = 4096
STALL_AFTER = 264 * 1024
CACHE_FOR_A_YEAR = "public, max-age=31536000, immutable"
SLICED = {"43": "slices-video.webm", "251": "slices-audio.webm"}


def encode(data, encoding):
    if encoding == "gzip":
        return gzip.compress(data, mtime=0)
    if encoding == "deflate":
        return zlib.compress(data)
    tool = {"br": ["brotli", "-c"], "zstd": ["zstd", "-c", "-q"]}[encoding]
    return subprocess.run(tool, input=data, stdout=subprocess.PIPE, check=True).stdout


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        parsed = urllib.parse.urlsplit(self.path)
        if parsed.path.startswith("/done"):
            with open(DONE_FILE, "a") as f:
                f.write(self.path + "\n")
            self.send_response(204)
            self.send_header("Cache-Control", "no-store")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        query = urllib.parse.parse_qs(parsed.query)
        if parsed.path == "/videoplayback" and "range" in query:
            self.slice(query)
            return
        parts = ALIASES.get(parsed.path, parsed.path).lstrip("/").split("/")
        mode = parts[0] if len(parts) > 1 else ""
        name = parts[-1]
        path = os.path.join(FOLDER, name)
        if not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, "rb") as f:
            data = f.read()
        headers = {"Cache-Control": CACHE_FOR_A_YEAR,
                   "ETag": '"%s"' % hashlib.sha1(data).hexdigest()[:16],
                   "Last-Modified": email.utils.formatdate(os.path.getmtime(path), usegmt=True),
                   "Content-Type": self.guess_type(name)}
        if mode in ENCODINGS:
            data = encode(data, mode)
            headers["Content-Encoding"] = mode
            self.answer(200, headers, data)
            return
        headers["Accept-Ranges"] = "bytes"
        asked = re.fullmatch(r"bytes=(\d*)-(\d*)", self.headers.get("Range", ""))
        if not asked or (not asked.group(1) and not asked.group(2)):
            self.answer(200, headers, data, self.trickle_from(mode))
            return
        if asked.group(1):
            start = int(asked.group(1))
            end = int(asked.group(2)) if asked.group(2) else len(data) - 1
        else:
            start, end = max(0, len(data) - int(asked.group(2))), len(data) - 1
        if mode == "pieces" and not asked.group(2):
            end = min(end, start + PIECE - 1)
        end = min(end, len(data) - 1)
        if start >= len(data):
            self.send_response(416)
            self.send_header("Content-Range", "bytes */%d" % len(data))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        headers["Content-Range"] = "bytes %d-%d/%d" % (start, end, len(data))
        self.answer(206, headers, data[start:end + 1], self.trickle_from(mode))

    def slice(self, query):
        asked = re.fullmatch(r"(\d+)-(\d+)", query["range"][0])
        path = os.path.join(FOLDER, SLICED.get(query.get("itag", [""])[0], "-"))
        if not asked or not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, "rb") as f:
            data = f.read()
        start, end = int(asked.group(1)), min(int(asked.group(2)), len(data) - 1)
        if start > end:
            self.send_error(416)
            return
        headers = {"Cache-Control": CACHE_FOR_A_YEAR,
                   "Last-Modified": email.utils.formatdate(os.path.getmtime(path), usegmt=True),
                   "Content-Type": query.get("mime", [self.guess_type(path)])[0]}
        self.answer(200, headers, data[start:end + 1])

    @staticmethod
    def trickle_from(mode):
        return {"slow": 0, "stall": STALL_AFTER}.get(mode)

    def answer(self, status, headers, body, trickle_from=None):
        """Sends the body at once, or from byte trickle_from on 2 KiB every half second."""
        self.send_response(status)
        for key, value in headers.items():
            self.send_header(key, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            if trickle_from is None:
                self.wfile.write(body)
                return
            self.wfile.write(body[:trickle_from])
            self.wfile.flush()
            for i in range(trickle_from, len(body), 2048):
                self.wfile.write(body[i:i + 2048])
                self.wfile.flush()
                time.sleep(0.5)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def guess_type(self, name):
        types = {".mp3": "audio/mpeg", ".m4a": "audio/mp4", ".mp4": "video/mp4", ".webm": "video/webm",
                 ".ogg": "audio/ogg", ".flac": "audio/flac", ".wav": "audio/wav", ".aac": "audio/aac",
                 ".flv": "video/x-flv", ".png": "image/png", ".css": "text/css", ".html": "text/html",
                 ".js": "text/javascript", ".m3u8": "application/vnd.apple.mpegurl", ".ts": "video/mp2t",
                 ".mpd": "application/dash+xml", ".m4s": "video/iso.segment"}
        return types.get(os.path.splitext(name)[1], "application/octet-stream")

    def log_message(self, format, *args):
        sys.stderr.write("server: %s %s\n" % (format % args, self.headers.get("Range", "")))


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(PORT_FILE + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(PORT_FILE + ".tmp", PORT_FILE)
server.serve_forever()
