#!/usr/bin/env python3
"""The nginx recipe for a clinic's server (the package's nginx.conf, written from
web/nginx.conf.in): Debian's nginx, started on 127.0.0.1 through that file with a
certificate made for the test, sends every file the headers web/serve.py sends and sends
plain HTTP on to HTTPS; Chromium, told to trust that certificate alone, finds the page in a
secure context, its service worker active, and the page working after a reload with the
server gone."""
import argparse
import base64
import hashlib
import http.client
import os
import pathlib
import re
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest

import browsers
import serve  # noqa: E402  (browsers puts web/ on the path)
import test_serve  # noqa: E402

ARGS = None
NGINX = "/usr/sbin/nginx"


def substitute(text, pattern, replacement):
    """One directive of the recipe put to the test's use; the recipe must still hold it."""
    changed, count = re.subn(pattern, replacement, text, flags=re.M)
    assert count, "the recipe no longer matches " + pattern
    return changed


class Nginx:
    """The recipe's server block under a small nginx.conf of the test's own: its pid, logs and
    temporary files in a folder of its own, the site from the build, the test's certificate,
    free ports on 127.0.0.1 for HTTPS and HTTP."""

    def __init__(self, recipe, site, work):
        self.work = work
        self.cert, self.key = work / "cert.pem", work / "key.pem"
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                        "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
                        "-subj", "/CN=127.0.0.1",
                        "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
                        "-keyout", str(self.key), "-out", str(self.cert)],
                       check=True, capture_output=True)
        self.https, self.http = browsers.free_port(), browsers.free_port()
        text = recipe.read_text(encoding="utf-8")
        for pattern, replacement in (
                (r"^([ \t]*)listen 443 ssl;", r"\g<1>listen 127.0.0.1:%d ssl;" % self.https),
                (r"^([ \t]*)listen 80;", r"\g<1>listen 127.0.0.1:%d;" % self.http),
                (r"^[ \t]*listen \[::\]:\d+( ssl)?;\n", ""),
                (r"^([ \t]*)ssl_certificate\s+(\S+);", r"\g<1>ssl_certificate %s;" % self.cert),
                (r"^([ \t]*)ssl_certificate_key\s+(\S+);", r"\g<1>ssl_certificate_key %s;" % self.key),
                (r"^([ \t]*)root (\S+);", r"\g<1>root %s;" % site)):
            text = substitute(text, pattern, replacement)
        (work / "site.conf").write_text(text, encoding="utf-8")
        temp = "".join("  %s_temp_path %s;\n" % (kind, work / kind)
                       for kind in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
        (work / "nginx.conf").write_text(
            # as root, workers that read the build's site as the one who built it
            ("user root;\n" if os.geteuid() == 0 else "")
            + "worker_processes 1;\npid %s;\nerror_log %s;\n" % (work / "nginx.pid", work / "error.log")
            + "events { worker_connections 64; }\n"
            + "http {\n  access_log off;\n%s  include %s;\n}\n" % (temp, work / "site.conf"),
            encoding="utf-8")
        self.process = subprocess.Popen([NGINX, "-p", str(work), "-c", str(work / "nginx.conf"),
                                         "-g", "daemon off;"], stderr=subprocess.PIPE)
        deadline = time.monotonic() + 20
        while True:
            try:
                socket.create_connection(("127.0.0.1", self.https), timeout=1).close()
                break
            except OSError:
                if self.process.poll() is not None or time.monotonic() > deadline:
                    raise AssertionError("nginx did not start: %s %s" % (
                        self.process.stderr.read().decode(), self.log()))
                time.sleep(0.1)
        self.url = "https://127.0.0.1:%d/" % self.https

    def log(self):
        path = self.work / "error.log"
        return path.read_text() if path.exists() else ""

    def spki(self):
        """The base64 SHA-256 of the certificate's public key, as Chromium names a key it is
        told to trust."""
        der = subprocess.run(["openssl", "x509", "-in", str(self.cert), "-noout", "-pubkey"],
                             check=True, capture_output=True).stdout
        der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "DER"], input=der,
                             check=True, capture_output=True).stdout
        return base64.b64encode(hashlib.sha256(der).digest()).decode()

    def get(self, path, port=None, asked=None):
        context = ssl.create_default_context(cafile=str(self.cert))
        if port:
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        else:
            connection = http.client.HTTPSConnection("127.0.0.1", self.https, timeout=10,
                                                     context=context)
        answer = test_serve.fetch(connection, path, asked or {})
        connection.close()
        return answer

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)


class Https(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = pathlib.Path(ARGS.site).resolve()
        cls.work = pathlib.Path(tempfile.mkdtemp(prefix="glx-nginx-"))
        cls.nginx = Nginx(pathlib.Path(ARGS.recipe), cls.site, cls.work)

    @classmethod
    def tearDownClass(cls):
        cls.nginx.stop()
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_every_file_has_the_headers_and_type_serve_py_gives_it(self):
        handler = serve.Handler
        for path in sorted(p for p in self.site.rglob("*") if p.is_file()):
            name = path.relative_to(self.site).as_posix()
            with self.subTest(name):
                answer = self.nginx.get("/" + name)
                self.assertEqual(answer.status, 200)
                policy_file = path if path.suffix == ".html" else self.site / "index.html"
                for header, value in serve.headers(policy_file):
                    self.assertEqual(answer.getheader(header), value)
                kind = handler.guess_type(handler, str(path))
                self.assertEqual(answer.getheader("Content-Type").split(";")[0], kind)
        # the folder itself is the site's page, under its policy
        answer = self.nginx.get("/")
        self.assertEqual((answer.status, answer.getheader("Content-Security-Policy")),
                         (200, serve.policy(self.site / "index.html")))
        # and the single file's policy is its own, not the site's
        self.assertNotEqual(serve.policy(self.site / "glandiax.html"),
                            serve.policy(self.site / "index.html"))

    def test_answers_as_serve_py_gives_them(self):
        get = lambda path, asked: self.nginx.get(path, asked=asked)  # noqa: E731
        test_serve.check_cases(self, self.site, get)
        test_serve.check_bodies(self, get)

    def test_plain_http_is_sent_on_to_https(self):
        answer = self.nginx.get("/index.html", port=self.nginx.http)
        self.assertEqual(answer.status, 301)
        self.assertTrue(answer.getheader("Location").startswith("https://"))

    def test_the_service_worker_takes_the_page_and_keeps_it_with_the_server_gone(self):
        chromium = browsers.chromium(
            args=["--ignore-certificate-errors-spki-list=" + self.nginx.spki()])
        driver = chromium.driver
        try:
            driver.get(self.nginx.url + "index.html")
            driver.execute_async_script("window.glandiax.ready.then(arguments[0])")
            self.assertTrue(driver.execute_script("return window.isSecureContext"))
            state = driver.execute_async_script(
                "navigator.serviceWorker.ready.then(r => arguments[0](r.active.state))")
            self.assertIn(state, ("activating", "activated"))
            driver.refresh()
            driver.execute_async_script("window.glandiax.ready.then(arguments[0])")
            self.assertTrue(driver.execute_script("return !!navigator.serviceWorker.controller"))
            title = driver.execute_script("return glandiax.screen()")

            self.nginx.stop()
            driver.refresh()
            driver.execute_async_script("window.glandiax.ready.then(arguments[0])")
            self.assertEqual(driver.execute_script("return glandiax.screen()"), title)
            driver.execute_script(
                "for (const k of ['Enter', '1', 'Enter', '1', 'Enter']) glandiax.key(k)")
            self.assertIn("Ответ: 1", driver.execute_script("return glandiax.record()"))
            self.assertEqual(browsers.console_noise(driver), [])
        finally:
            chromium.quit()


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--recipe", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
