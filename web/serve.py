#!/usr/bin/env python3
# Serves the built site on 127.0.0.1 with the headers a web server of the page should send:
# each HTML file's Content-Security-Policy (the one its own meta element states, so the
# site's pages and the single file each get theirs) with framing refused, the site's policy
# for the rest (the service worker runs under it), no referrer, a browsing context of its
# own, the powers the page does not use refused, and a type for every file. Each answer is
# checked again before use (Cache-Control: no-cache) by a validator made from the file's
# bytes, never by its time: a roll-back to an older build is a change like any other. Text
# goes gzipped where the browser asks for it; no folder is ever listed. HTTP/1.1.
# Usage: serve.py SITE_DIR [PORT]; as a module, Handler for the tests and the headers for
# the nginx recipe.
import functools
import gzip
import hashlib
import http
import http.server
import io
import pathlib
import re
import sys
import threading

META = re.compile(rb'<meta http-equiv="Content-Security-Policy" content="([^"]*)">')

# Every kind of file the site holds; a file with no extension is text (font/LICENSE).
TYPES = {
    ".html": "text/html",
    ".css": "text/css",
    ".js": "text/javascript",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".woff2": "font/woff2",
    "": "text/plain",
}
# The types that are text, so sent with their charset; and those worth compressing.
TEXT = {"text/html", "text/css", "text/javascript", "text/plain", "application/manifest+json"}
COMPRESSED = TEXT | {"application/wasm", "image/svg+xml"}

# What the page never uses, refused to it and to anything it might load.
DENIED = ("accelerometer", "camera", "display-capture", "geolocation",
          "gyroscope", "hid", "magnetometer", "microphone", "midi", "payment", "serial", "usb")


def headers(html):
    """The headers every answer carries, under the policy of the HTML file html; the
    nginx recipe (nginx_conf.py) sends the same."""
    return [("Content-Security-Policy", policy(html)),
            ("X-Content-Type-Options", "nosniff"),
            ("Referrer-Policy", "no-referrer"),
            ("Cross-Origin-Opener-Policy", "same-origin"),
            ("Permissions-Policy", ", ".join(name + "=()" for name in DENIED)),
            # The site's files keep their names from build to build (the service worker
            # names them all): each use asks the server whether the copy kept is current.
            ("Cache-Control", "no-cache")]


def policy(html):
    """The Content-Security-Policy header for an HTML file: the policy its meta element
    states, with framing refused (which a meta element cannot say)."""
    found = META.search(html.read_bytes()) if html.is_file() else None
    stated = found.group(1).decode() if found else "default-src 'self'"
    return stated + "; frame-ancestors 'none'"


def content_type(kind):
    return kind + "; charset=utf-8" if kind in TEXT else kind


def wants_gzip(accept):
    """Whether an Accept-Encoding header takes gzip (not refused by q=0)."""
    for part in (accept or "").split(","):
        name, _, params = part.strip().partition(";")
        if name.strip().lower() in ("gzip", "*"):
            q = re.search(r"q\s*=\s*([0-9.]+)", params)
            return not q or float(q.group(1)) > 0
    return False


@functools.lru_cache(maxsize=256)
def representations(path, mtime_ns, size):
    """A file's bytes, gzipped bytes and their validators (cached while it is unchanged)."""
    body = pathlib.Path(path).read_bytes()
    tag = hashlib.sha256(body).hexdigest()[:32]
    packed = gzip.compress(body, 9, mtime=0)
    return {"identity": (body, '"%s"' % tag), "gzip": (packed, '"%s-gz"' % tag)}


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "GLANDIAX"
    sys_version = ""
    extensions_map = TYPES
    timeout = 60  # an idle kept-alive connection is closed
    quiet = False

    def log_message(self, *args):
        if not self.quiet:
            super().log_message(*args)

    def version_string(self):
        return self.server_version

    def answered(self, status, length):
        """Called for every file answer with its status and body length (for the tests)."""

    def end_headers(self):
        for name, value in headers(self.policy_file()):
            self.send_header(name, value)
        super().end_headers()

    def file_path(self):
        """The file asked for: a folder's index.html where the address ends in a slash,
        else None for a folder (never listed)."""
        path = pathlib.Path(self.translate_path(self.path))
        if path.is_dir():
            index = path / "index.html"
            asked = self.path.split("?", 1)[0].split("#", 1)[0]
            return index if asked.endswith("/") and index.is_file() else None
        return path if path.is_file() else None

    def policy_file(self):
        """The HTML file whose policy this answer carries: the one asked for, else the
        site's index (the service worker, the script and the rest run under it)."""
        path = self.file_path()
        if path is None or path.suffix != ".html":
            path = pathlib.Path(self.directory) / "index.html"
        return path

    def send_head(self):
        path = self.file_path()
        if path is None:
            self.send_error(http.HTTPStatus.NOT_FOUND, "File not found")
            self.answered(404, 0)
            return None
        kind = self.guess_type(str(path))
        stat = path.stat()
        variants = representations(str(path), stat.st_mtime_ns, stat.st_size)
        packed = kind in COMPRESSED and wants_gzip(self.headers.get("Accept-Encoding"))
        body, tag = variants["gzip" if packed else "identity"]
        asked = [t.strip().removeprefix("W/") for t in
                 self.headers.get("If-None-Match", "").split(",") if t.strip()]
        # Only the validator decides: If-Modified-Since is never taken, so that an older
        # file put back (an earlier build) is sent, not judged unchanged by its date.
        fresh = tag in asked or "*" in asked
        self.send_response(http.HTTPStatus.NOT_MODIFIED if fresh else http.HTTPStatus.OK)
        self.send_header("Content-Type", content_type(kind))
        self.send_header("ETag", tag)
        if kind in COMPRESSED:
            self.send_header("Vary", "Accept-Encoding")
        if packed:
            self.send_header("Content-Encoding", "gzip")
        if fresh:
            self.end_headers()
            self.answered(304, 0)
            return None
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.answered(200, len(body))
        return io.BytesIO(body)


class Server(http.server.ThreadingHTTPServer):
    """The threading server, which closes its kept-alive connections when it is closed, as
    a server that went away would."""

    def __init__(self, *args, **kwargs):
        self.open = set()
        self.lock = threading.Lock()
        super().__init__(*args, **kwargs)

    def process_request(self, request, client_address):
        with self.lock:
            self.open.add(request)
        super().process_request(request, client_address)

    def shutdown_request(self, request):
        with self.lock:
            self.open.discard(request)
        super().shutdown_request(request)

    def server_close(self):
        super().server_close()
        with self.lock:
            for request in list(self.open):
                try:
                    request.shutdown(2)
                except OSError:
                    pass


def main():
    site = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    server = Server(("127.0.0.1", port), functools.partial(Handler, directory=site))
    print("http://127.0.0.1:%d/" % port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
