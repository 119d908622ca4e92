#!/usr/bin/env python3
"""Serves the media fixtures on 127.0.0.1 for the cache fixture script.

Every response may be cached for a year. "/videoplayback?id=3" stands for an address whose last path
segment has no extension; "/done" tells the script that the page has fetched everything.
Usage: cache-fixture-server.py <folder> <port file> <done file>
"""
import http.server
import os
import sys
import urllib.parse

FOLDER, PORT_FILE, DONE_FILE = sys.argv[1:4]
ALIASES = {"/videoplayback": "/videoplayback.mp4"}


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=FOLDER, **kwargs)

    def translate_path(self, path):
        parsed = urllib.parse.urlsplit(path)
        return super().translate_path(ALIASES.get(parsed.path, parsed.path))

    def do_GET(self):
        if self.path.startswith("/done"):
            with open(DONE_FILE, "w") as f:
                f.write(self.path + "\n")
            self.send_response(204)
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            return
        super().do_GET()

    def end_headers(self):
        if not self.path.startswith("/done"):
            self.send_header("Cache-Control", "public, max-age=31536000, immutable")
        super().end_headers()

    def log_message(self, format, *args):
        sys.stderr.write("server: " + (format % args) + "\n")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(PORT_FILE + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(PORT_FILE + ".tmp", PORT_FILE)
server.serve_forever()
