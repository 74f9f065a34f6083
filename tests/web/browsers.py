"""What the page's browser tests and benchmarks share: the built site served by web/serve.py
with the headers users get (its Content-Security-Policy among them); the browsers they
drive, behind one small interface (get, run, run_async, resize, quit): headless Chromium
through chromedriver, WebKitGTK's MiniBrowser through WebKitWebDriver on an Xvfb display of
the test's own (it has no headless mode), and Firefox ESR through its Marionette protocol,
spoken here (Debian ships no geckodriver); a test class with a served site and Chromium,
whose console is checked after each test; and the native twin's screens."""
import functools
import json
import os
import pathlib
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "web"))
import serve  # noqa: E402

WEBKIT_BROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    """The site folder served by web/serve.py, with its headers, on a port of its own;
    stop() cuts it off as a network would go. `requests` are the paths asked for, `answers`
    each file answer's (path, status, bytes of its body)."""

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
        self.port = self.httpd.server_address[1]
        self.url = "http://127.0.0.1:%d/" % self.port
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        if self.httpd:
            self.httpd.shutdown()
            self.httpd.server_close()
            self.httpd = None


def twin(path, lines):
    """What the native engine shows for the same key names ("=" a screen, "#" the record,
    "@" the way)."""
    out = subprocess.run([path], input="\n".join(lines) + "\n", capture_output=True,
                         text=True, check=True)
    return json.loads(out.stdout)


@functools.cache
def conclusion_paths(path):
    out = subprocess.run([path, "--paths"], capture_output=True, text=True, check=True)
    return json.loads(out.stdout)


def typed(answers):
    """Each answer typed a character at a time, then Enter."""
    keys = []
    for a in answers:
        keys += list(a) + ["Enter"]
    return keys


def answer_keys(answers):
    """Each answer typed a character at a time, then Enter, then the screen ("=")."""
    keys = []
    for a in answers:
        keys += list(a) + ["Enter", "="]
    return keys


# Keys through the page API in one call; "=" takes the screen as the page's rows show it.
WALK = ("const out = [];"
        "for (const k of arguments[0]) {"
        "  if (k === '=') out.push(glandiax.screen());"
        "  else if (!glandiax.key(k)) throw new Error('key refused: ' + k);"
        "}"
        "return out;")


# What the tab kept of the page before: gone, so that a load starts the program afresh.
FORGET = "try { sessionStorage.clear(); } catch (e) {}"


# For run_async: done once the page's program is ready, its API first waited for.
READY = ("(function wait(t0) {"
         "  if (window.glandiax) glandiax.ready.then(() => done(true));"
         "  else if (Date.now() - t0 > 30000) done(false);"
         "  else setTimeout(() => wait(t0), 20);"
         "})(Date.now())")


class Selenium:
    """A browser WebDriver drives (Chromium through chromedriver, WebKit through
    WebKitWebDriver); `cleanup` runs once it has quit."""

    def __init__(self, driver, cleanup=()):
        self.driver = driver
        self.cleanup = list(cleanup)
        driver.set_script_timeout(120)

    def get(self, url):
        # Each load a fresh start: the tab keeps the page's consultations over a reload.
        self.run(FORGET)
        self.driver.get(url)
        self.ready()

    def ready(self):
        """Once the page's program is ready. A page's script may still be on its way when
        the browser says the page is loaded (Chromium 150 said so once in a fresh root):
        its API is waited for, then its readiness."""
        self.run_async(READY)

    def run(self, script, *args):
        return self.driver.execute_script(script, *args)

    def run_async(self, body, *args):
        """`body` calls done(value) when it is finished."""
        return self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];" + body, *args)

    def resize(self, width, height):
        """The window so that the page's viewport is width x height CSS pixels."""
        self.driver.set_window_size(width, height)
        for _ in range(3):
            w, h = self.run("return [innerWidth, innerHeight]")
            if (w, h) == (width, height):
                break
            size = self.driver.get_window_size()
            self.driver.set_window_size(size["width"] + width - w, size["height"] + height - h)
        time.sleep(0.2)
        return self.run("return [innerWidth, innerHeight]")

    def quit(self):
        try:
            self.driver.quit()
        finally:
            for c in self.cleanup:
                c()


def emulate(driver, width, height, scale=1, touch=False):
    """Chromium's window as a device's: its viewport in CSS pixels, its pixel ratio, and a
    touch screen (a phone's or tablet's, the page's pointer coarse) or none."""
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": scale, "mobile": touch})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                           {"enabled": touch, "maxTouchPoints": 5 if touch else 1})


def unemulate(driver):
    """The browser's own window again, with no touch screen."""
    driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})


def chromium(size=(1280, 900), downloads=None, device=None, args=(), network_log=False):
    """Headless Chromium in a profile of its own (removed when it quits): its window `size`,
    files it downloads kept in the folder `downloads`, a `device` emulated from the start
    (emulate's arguments, as a dict), `args` added to its command line, and the DevTools
    protocol's network and page events logged ("performance") where a test reads them. Its
    console is logged; leaving a page that asks first shows the question rather than
    dismissing it."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    profile = tempfile.mkdtemp(prefix="glx-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless", "--disable-gpu", "--no-first-run", "--mute-audio",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + profile,
                "--window-size=%d,%d" % tuple(size), *args):
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    logs = {"browser": "ALL"}
    if network_log:
        logs["performance"] = "ALL"
    options.set_capability("goog:loggingPrefs", logs)
    options.set_capability("unhandledPromptBehavior", "ignore")
    try:
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    except Exception:
        shutil.rmtree(profile, ignore_errors=True)
        raise
    b = Selenium(driver, [lambda: shutil.rmtree(profile, ignore_errors=True)])
    b.name = "chromium"
    if downloads:
        driver.execute_cdp_cmd("Page.setDownloadBehavior",
                               {"behavior": "allow", "downloadPath": downloads})
    if device:
        emulate(driver, **device)
    return b


def console_noise(driver):
    """The errors and warnings on the page's console since it was last read (the browser's
    internal pages, chrome://, now and then log their own as a new browser starts)."""
    return [e for e in driver.get_log("browser") if e["level"] in ("SEVERE", "WARNING")
            and not e["message"].startswith("chrome://")]


class BrowserCase(unittest.TestCase):
    """The site served by web/serve.py and a Chromium for each test class, its console
    checked after each test. `site` is the site's folder (arguments() sets it from --site);
    `size`, `network_log` are the Chromium's (see chromium()); files the page saves go to
    `downloads`."""
    site = None
    size = (1280, 900)
    network_log = False

    @classmethod
    def setUpClass(cls):
        cls.server = Server(cls.site)
        cls.downloads = tempfile.mkdtemp(prefix="glx-downloads-")
        cls.browser = chromium(cls.size, downloads=cls.downloads, network_log=cls.network_log)
        cls.driver = cls.browser.driver

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.stop()
        shutil.rmtree(cls.downloads, ignore_errors=True)

    def tearDown(self):
        self.assertEqual(console_noise(self.driver), [],
                         "the browser's console reported errors or warnings")

    def load(self, url):
        """The page at `url` once its program is ready; what the tab keeps is kept."""
        self.driver.get(url)
        self.browser.ready()

    def keys(self, keys):
        self.browser.run(WALK, keys)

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


def arguments(parser=None):
    """The script's arguments: the site's folder (--site, which BrowserCase serves), the
    native twin (--twin) and those the script adds to `parser`; the rest, with the script's
    name, for unittest."""
    import argparse
    parser = parser or argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--twin")
    args, rest = parser.parse_known_args(sys.argv[1:])
    BrowserCase.site = args.site
    return args, [sys.argv[0]] + rest


class Xvfb:
    """An X display of the test's own. Xvfb picks a free number itself and tells it
    (-displayfd), so that tests started side by side never race for one."""

    def __init__(self):
        read, write = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                                      "2200x1400x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     pass_fds=(write,))
        os.close(write)
        number = b""
        deadline = time.time() + 20
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read], [], [], max(0.0, deadline - time.time()))
            chunk = os.read(read, 16) if ready else b""
            if not chunk:
                os.close(read)
                self.proc.kill()
                raise RuntimeError("Xvfb did not start: " + repr(number))
            number += chunk
        os.close(read)
        self.display = ":" + number.decode().strip()

    def close(self):
        self.proc.terminate()
        self.proc.wait(10)


def webkit():
    from selenium import webdriver
    from selenium.webdriver.webkitgtk.service import Service
    x = Xvfb()
    env = dict(os.environ, DISPLAY=x.display, WEBKIT_DISABLE_COMPOSITING_MODE="1")
    options = webdriver.WebKitGTKOptions()
    options.binary_location = WEBKIT_BROWSER
    options.add_argument("--automation")
    try:
        driver = webdriver.WebKitGTK(options=options,
                                     service=Service("/usr/bin/WebKitWebDriver", env=env))
    except TypeError:  # Selenium 4.8 takes the service's parts as arguments
        old = os.environ.get("DISPLAY")
        os.environ["DISPLAY"] = x.display
        try:
            driver = webdriver.WebKitGTK(executable_path="/usr/bin/WebKitWebDriver",
                                         options=options)
        finally:
            if old is None:
                os.environ.pop("DISPLAY", None)
            else:
                os.environ["DISPLAY"] = old
    b = Selenium(driver, [x.close])
    b.name = "webkit"
    b.display = x.display  # for keys pressed on the window itself (xdotool)
    return b


class Marionette:
    """Firefox ESR, headless, in a fresh profile, spoken to over Marionette: each message
    is its length in decimal, a colon and a JSON array [0, id, command, parameters]; the
    answer is [1, id, error, result]."""

    def __init__(self, args=()):
        self.profile = tempfile.mkdtemp(prefix="glx-firefox-")
        port = free_port()
        prefs = {
            "marionette.port": port,
            "browser.shell.checkDefaultBrowser": False,
            "browser.startup.homepage_override.mstone": "ignore",
            "browser.aboutwelcome.enabled": False,
            "datareporting.policy.dataSubmissionEnabled": False,
            "toolkit.telemetry.reportingpolicy.firstRun": False,
            "app.update.disabledForTesting": True,
            "network.captive-portal-service.enabled": False,
            "browser.safebrowsing.update.enabled": False,
            "extensions.update.enabled": False,
        }
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for k, v in prefs.items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(k), json.dumps(v)))
        self.proc = subprocess.Popen(
            ["firefox-esr", "--headless", "--marionette", "--no-remote", "-profile",
             self.profile, *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            env=dict(os.environ, MOZ_HEADLESS="1"))
        deadline = time.time() + 60
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
                break
            except OSError:
                if time.time() > deadline or self.proc.poll() is not None:
                    raise RuntimeError("Firefox's Marionette did not answer")
                time.sleep(0.2)
        self.sock.settimeout(180)
        self.buffer = b""
        self.next_id = 0
        self.read()  # the server's greeting
        self.command("WebDriver:NewSession", {"capabilities": {"alwaysMatch": {
            "acceptInsecureCerts": True, "timeouts": {"script": 120000}}}})
        self.name = "firefox"

    def read(self):
        while b":" not in self.buffer:
            self.receive()
        length, _, rest = self.buffer.partition(b":")
        length = int(length)
        while len(rest) < length:
            chunk = self.sock.recv(1 << 16)
            if not chunk:
                raise RuntimeError("Marionette closed the connection")
            rest += chunk
        self.buffer = rest[length:]
        return json.loads(rest[:length])

    def receive(self):
        chunk = self.sock.recv(1 << 16)
        if not chunk:
            raise RuntimeError("Marionette closed the connection")
        self.buffer += chunk

    def command(self, name, params=None):
        self.next_id += 1
        data = json.dumps([0, self.next_id, name, params or {}]).encode()
        self.sock.sendall(str(len(data)).encode() + b":" + data)
        while True:
            kind, msg_id, error, result = self.read()
            if kind == 1 and msg_id == self.next_id:
                break
        if error:
            raise RuntimeError("%s: %s" % (name, error.get("message", error)))
        return result

    def get(self, url):
        self.run(FORGET)
        self.command("WebDriver:Navigate", {"url": url})
        self.ready()

    def ready(self):
        self.run_async(READY)

    def run(self, script, *args):
        return self.command("WebDriver:ExecuteScript",
                            {"script": script, "args": list(args)})["value"]

    def run_async(self, body, *args):
        return self.command("WebDriver:ExecuteAsyncScript", {
            "script": "const done = arguments[arguments.length - 1];" + body,
            "args": list(args)})["value"]

    def resize(self, width, height):
        self.command("WebDriver:SetWindowRect", {"width": width, "height": height})
        return self.run("return [innerWidth, innerHeight]")

    def quit(self):
        try:
            self.command("Marionette:Quit", {"flags": ["eForceQuit"]})
        except (RuntimeError, OSError):
            pass
        try:
            self.sock.close()
            self.proc.wait(20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


def firefox(args=()):
    return Marionette(args)
