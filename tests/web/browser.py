"""What the page's browser tests share: the site served by web/serve.py (with its headers),
headless Chromium through Selenium, and the browser's console, which must stay free of
errors and warnings."""
import functools
import os
import pathlib
import shutil
import sys
import tempfile
import threading
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "web"))
import serve  # noqa: E402


class Server:
    """The site folder on a port of its own; stop() cuts it off as a network would go.
    `requests` are the paths asked for, `answers` each file answer's (path, status, bytes
    of its body)."""

    def __init__(self, site):
        self.requests, self.answers = [], []
        log, answers = self.requests, self.answers

        class Logged(serve.Handler):
            quiet = True

            def do_GET(self):
                log.append(self.path)
                super().do_GET()

            def answered(self, status, length):
                answers.append((self.path, status, length))

        self.httpd = serve.Server(("127.0.0.1", 0), functools.partial(Logged, directory=site))
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        if self.httpd:
            self.httpd.shutdown()
            self.httpd.server_close()
            self.httpd = None


def chromium(profile, downloads=None, size="1280,900", args=()):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless", "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + profile, "--window-size=" + size,
                *args):
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    # Leaving a page that asks first shows the question rather than dismissing it.
    options.set_capability("unhandledPromptBehavior", "ignore")
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_script_timeout(60)
    if downloads:
        driver.execute_cdp_cmd("Page.setDownloadBehavior",
                               {"behavior": "allow", "downloadPath": downloads})
    return driver


class BrowserCase(unittest.TestCase):
    """A served site and a browser for each test class; the console checked after each test."""
    site = None  # set by main()

    @classmethod
    def setUpClass(cls):
        cls.server = Server(cls.site)
        cls.profile = tempfile.mkdtemp(prefix="glx-chromium-")
        cls.downloads = tempfile.mkdtemp(prefix="glx-downloads-")
        cls.driver = chromium(cls.profile, cls.downloads)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.stop()
        shutil.rmtree(cls.profile, ignore_errors=True)
        shutil.rmtree(cls.downloads, ignore_errors=True)

    def tearDown(self):
        noise = [e for e in self.driver.get_log("browser")
                 if e["level"] in ("SEVERE", "WARNING")]
        self.assertEqual(noise, [], "the browser's console reported errors or warnings")

    def load(self, url):
        self.driver.get(url)
        self.driver.execute_async_script("window.glandiax.ready.then(arguments[0])")

    def keys(self, keys):
        self.driver.execute_script(
            "for (const k of arguments[0])"
            "  if (!glandiax.key(k)) throw new Error('key refused: ' + k);", keys)

    def screen(self):
        return self.driver.execute_script("return glandiax.screen()")

    def until(self, expression, seconds=5):
        """The value of a script's `expression` once it is true, polled in the page; the
        last value read if it never is within `seconds` (what a dialog's close event, a
        queued task, does after a click has returned)."""
        return self.driver.execute_async_script(
            "const limit = arguments[0], done = arguments[1], t0 = Date.now(); (function poll() {"
            "  const v = (" + expression + ");"
            "  if (v || Date.now() - t0 > limit) done(v); else setTimeout(poll, 20);"
            "})()", seconds * 1000)

    def record(self):
        return self.driver.execute_script("return glandiax.record()")


def main(argv):
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--twin")
    args, rest = parser.parse_known_args(argv[1:])
    BrowserCase.site = args.site
    return args, [argv[0]] + rest
