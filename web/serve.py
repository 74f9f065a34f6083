#!/usr/bin/env python3
# Serves the built site on 127.0.0.1 with the headers a web server of the page should send:
# each HTML file's Content-Security-Policy (the one its own meta element states, so the
# site's pages and the single file each get theirs) with framing refused, the site's policy
# for the rest (the service worker runs under it), and the types of the .wasm and the
# manifest. Usage: serve.py SITE_DIR [PORT]; as a module, Handler for the tests and the
# headers for the nginx recipe.
import functools
import http.server
import pathlib
import re
import sys

META = re.compile(rb'<meta http-equiv="Content-Security-Policy" content="([^"]*)">')


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".js": "text/javascript",
        ".svg": "image/svg+xml",
        ".woff2": "font/woff2",
    })
    quiet = False

    def log_message(self, *args):
        if not self.quiet:
            super().log_message(*args)

    def end_headers(self):
        for name, value in headers(self.policy_file()):
            self.send_header(name, value)
        super().end_headers()

    def policy_file(self):
        """The HTML file whose policy this answer carries: the one asked for, else the
        site's index (the service worker, the script and the rest run under it)."""
        path = pathlib.Path(self.translate_path(self.path))
        if path.is_dir():
            path = path / "index.html"
        if path.suffix != ".html" or not path.is_file():
            path = pathlib.Path(self.directory) / "index.html"
        return path


def headers(html):
    """The headers every answer carries, under the policy of the HTML file html; the
    nginx recipe (nginx_conf.py) sends the same."""
    return [("Content-Security-Policy", policy(html)), ("X-Content-Type-Options", "nosniff")]


def policy(html):
    """The Content-Security-Policy header for an HTML file: the policy its meta element
    states, with framing refused (which a meta element cannot say)."""
    found = META.search(html.read_bytes()) if html.is_file() else None
    stated = found.group(1).decode() if found else "default-src 'self'"
    return stated + "; frame-ancestors 'none'"


def main():
    site = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", port), functools.partial(Handler, directory=site))
    print("http://127.0.0.1:%d/" % port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
