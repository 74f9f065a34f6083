#!/usr/bin/env python3
"""What the page's server answers (web/serve.py; test_https.py asks the nginx recipe the
same table): the folder is its page and no other folder is listed, every file has its
type, text is compressed when asked, each file is validated by its bytes and never judged
unchanged by a date, no version in Server, HTTP/1.1, and every answer has the site's
headers."""
import argparse
import http.client
import os
import pathlib
import shutil
import sys
import tempfile
import unittest

import browsers
import serve  # noqa: E402  (browsers puts web/ on the path)

ARGS = None
SAME = object()     # the validator of the answer before, asked for again
PRESENT = object()  # any value
LATER = "Fri, 01 Jan 2100 00:00:00 GMT"  # a date after the file's: a newer copy was kept

# what is asked, with which request headers -> the status and headers the answer must have
# (None: no such header; a type compares without its parameters)
CASES = (
    ("/", {}, 200, {"Content-Type": "text/html"}),
    ("/font/", {}, 404, {}),
    ("/icons/", {}, 404, {}),
    ("/missing.js", {}, 404, {}),
    ("/font/LICENSE", {}, 200, {"Content-Type": "text/plain", "Content-Disposition": None}),
    ("/manifest.webmanifest", {}, 200, {"Content-Type": "application/manifest+json"}),
    ("/glandiax.wasm", {}, 200, {"Content-Type": "application/wasm", "Content-Encoding": None}),
    ("/glandiax.wasm", {"Accept-Encoding": "gzip, deflate, br"}, 200,
     {"Content-Encoding": "gzip", "Vary": "Accept-Encoding"}),
    ("/page.js", {"Accept-Encoding": "gzip"}, 200,
     {"Content-Type": "text/javascript", "Content-Encoding": "gzip"}),
    ("/page.js", {"Accept-Encoding": "gzip;q=0"}, 200, {"Content-Encoding": None}),
    ("/index.html", {"Accept-Encoding": "gzip"}, 200, {"Content-Encoding": "gzip"}),
    ("/icons/glandiax-192.png", {"Accept-Encoding": "gzip"}, 200,
     {"Content-Type": "image/png", "Content-Encoding": None}),
    ("/sw.js", {}, 200, {"Cache-Control": "no-cache", "ETag": PRESENT}),
    ("/sw.js", {"If-None-Match": SAME}, 304, {"ETag": SAME}),
    ("/sw.js", {"If-Modified-Since": LATER}, 200, {"ETag": PRESENT}),
    ("/glandiax.html", {"If-Modified-Since": LATER}, 200, {"Content-Type": "text/html"}),
)


def check_cases(test, site, get):
    """Every case of the table through get(path, request headers) -> http.client answer."""
    before = None
    for path, asked, status, expected in CASES:
        asked = {k: (before.getheader("ETag") if v is SAME else v) for k, v in asked.items()}
        with test.subTest(path=path, asked=asked):
            answer = get(path, asked)
            was, before = before, answer
            test.assertEqual(answer.status, status)
            test.assertEqual(answer.version, 11, "HTTP/1.1")
            test.assertNotRegex(answer.getheader("Server") or "", r"\d", "no version")
            name = path.strip("/") or "index.html"
            html = site / name if name.endswith(".html") else site / "index.html"
            for header, value in serve.headers(html):
                test.assertEqual(answer.getheader(header), value, header)
            for header, value in expected.items():
                got = answer.getheader(header)
                if value is None:
                    test.assertIsNone(got, header)
                elif value is PRESENT:
                    test.assertTrue(got, header)
                elif value is SAME:
                    test.assertEqual(got, was.getheader(header), header)
                elif header == "Content-Type":
                    test.assertEqual(got.split(";")[0], value)
                else:
                    test.assertEqual(got, value, header)


def check_bodies(test, get):
    """What comes compressed is the file's own bytes, gzipped."""
    import gzip
    for path in ("/page.js", "/glandiax.wasm", "/font/LICENSE"):
        plain = get(path, {}).body
        packed = get(path, {"Accept-Encoding": "gzip"})
        test.assertEqual(packed.getheader("Content-Encoding"), "gzip", path)
        test.assertEqual(gzip.decompress(packed.body), plain, path)
        test.assertLess(len(packed.body), len(plain), path)


def fetch(connection, path, asked):
    connection.request("GET", path, headers=asked)
    answer = connection.getresponse()
    answer.body = answer.read()
    return answer


class Serve(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # a copy of its own: one test changes a file of it
        cls.site = pathlib.Path(tempfile.mkdtemp(prefix="glx-serve-"))
        shutil.copytree(ARGS.site, cls.site, dirs_exist_ok=True)
        cls.server = browsers.Server(cls.site)
        # one connection for the whole table: HTTP/1.1 keeps it open across answers
        cls.connection = http.client.HTTPConnection("127.0.0.1", cls.server.port, timeout=10)

    @classmethod
    def tearDownClass(cls):
        cls.connection.close()
        cls.server.stop()
        shutil.rmtree(cls.site, ignore_errors=True)

    def get(self, path, asked):
        return fetch(self.connection, path, asked)

    def test_the_table_of_answers(self):
        check_cases(self, self.site, self.get)

    def test_compressed_bodies_are_the_files(self):
        check_bodies(self, self.get)

    def test_a_file_put_back_gets_its_own_validator(self):
        # The same name with other bytes (a roll-back, whatever its file time) is another
        # validator, so no browser keeps the copy it had.
        copy = self.site / "sw.js"
        first = self.get("/sw.js", {}).getheader("ETag")
        text = copy.read_bytes()
        stat = copy.stat()
        try:
            copy.write_bytes(text + b"\n")
            # an older time, as an earlier build's file has
            os.utime(copy, ns=(stat.st_atime_ns, stat.st_mtime_ns - 10**9))
            answer = self.get("/sw.js", {"If-None-Match": first})
            self.assertEqual(answer.status, 200)
            self.assertNotEqual(answer.getheader("ETag"), first)
        finally:
            copy.write_bytes(text)
            os.utime(copy, ns=(stat.st_atime_ns, stat.st_mtime_ns))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
