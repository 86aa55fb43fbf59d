#!/usr/bin/env python3
"""Serves a folder over HTTP for the browser build: python3 web_server.py FOLDER PORT ADDRESS.

Every answer says the page is cross-origin isolated (Cross-Origin-Opener-Policy and
Cross-Origin-Embedder-Policy): the page loads nothing from other origins, and isolated, the
browser gives its clock 5 microseconds instead of 100, so that its frame times read true."""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()

    def log_message(self, *args):
        pass


def main():
    folder, port, address = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    server = http.server.ThreadingHTTPServer((address, port), functools.partial(Handler, directory=folder))
    server.serve_forever()


if __name__ == "__main__":
    main()
