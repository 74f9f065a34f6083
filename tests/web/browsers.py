"""The browsers the page's tests drive, behind one small interface (get, run, run_async,
resize, quit): headless Chromium through chromedriver, WebKitGTK's MiniBrowser through
WebKitWebDriver on an Xvfb display of the test's own (it has no headless mode), and Firefox
ESR through its Marionette protocol, spoken here (Debian ships no geckodriver). Also the
static server the pages come from and the native twin's screens."""
import functools
import http.server
import json
import os
import select
import shutil
import socket
import subprocess
import tempfile
import threading
import time

WEBKIT_BROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Site:
    """The built site served on a free local port."""

    def __init__(self, folder):
        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Quiet, directory=folder))
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.base = "http://127.0.0.1:%d/" % self.server.server_address[1]

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def twin(path, lines):
    """What the native engine shows for the same key names ("=" a screen)."""
    out = subprocess.run([path], input="\n".join(lines) + "\n", capture_output=True,
                         text=True, check=True)
    return json.loads(out.stdout)


@functools.cache
def conclusion_paths(path):
    out = subprocess.run([path, "--paths"], capture_output=True, text=True, check=True)
    return json.loads(out.stdout)


def answer_keys(answers):
    """Each answer typed a character at a time, then Enter, then the screen."""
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


class Selenium:
    def __init__(self, driver, cleanup=()):
        self.driver = driver
        self.cleanup = list(cleanup)
        driver.set_script_timeout(120)

    def get(self, url):
        # Each load a fresh start: the tab keeps the page's consultations over a reload.
        self.run(FORGET)
        self.driver.get(url)
        self.run_async("glandiax.ready.then(() => done(true))")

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


class InChromium:
    """A test class's site and Chromium, made once for the class: `site_path` is the site's
    folder (set by the class, from its arguments)."""
    site_path = None
    size = (1280, 900)

    @classmethod
    def setUpClass(cls):
        cls.site = Site(cls.site_path)
        cls.browser = chromium(*cls.size)
        cls.driver = cls.browser.driver

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.site.close()


def chromium(width=1280, height=900):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    profile = tempfile.mkdtemp(prefix="glx-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless", "--disable-gpu", "--no-first-run", "--mute-audio",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + profile,
                "--window-size=%d,%d" % (width, height)):
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    b = Selenium(driver, [lambda: shutil.rmtree(profile, ignore_errors=True)])
    b.name = "chromium"
    return b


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
        self.run_async("glandiax.ready.then(() => done(true))")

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
