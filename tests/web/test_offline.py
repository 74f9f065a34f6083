#!/usr/bin/env python3
"""The site as an installed web app: it works offline after one visit, a new version is
offered and never taken by itself (a page left open is offered one when it is shown again,
a roll-back like any other), a first visit brings each file over the wire once, the manifest passes Chromium's installability check;
every HTML file of the site works from the disk or says which file to open; and each holds
a Content-Security-Policy under which eval does not run, sent as a header by web/serve.py."""
import os
import pathlib
import re
import shutil
import tempfile
import time
import unittest
import urllib.request

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import browsers

ARGS = None
POLICY = re.compile(r'<meta http-equiv="Content-Security-Policy" content="([^"]*)">')


class Offline(browsers.BrowserCase):
    network_log = True  # the dialogs a page opens, read from the page's events

    def setUp(self):
        # A copy of the site for each test, so that a test may publish a new version of it.
        self.copy = tempfile.mkdtemp(prefix="glx-site-")
        shutil.copytree(self.site, self.copy, dirs_exist_ok=True)
        self.served = browsers.Server(self.copy)
        self.url = self.served.url + "index.html"

    def tearDown(self):
        self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        try:
            self.driver.execute_script("try { sessionStorage.clear() } catch (e) {}")
        finally:
            self.served.stop()
            shutil.rmtree(self.copy, ignore_errors=True)
        super().tearDown()

    def visit(self):
        """One visit, until the service worker has kept the site's files."""
        self.load(self.url)
        self.driver.execute_async_script(
            "navigator.serviceWorker.ready.then(() => arguments[0]())")

    def reload(self):
        self.driver.refresh()
        self.driver.execute_async_script("window.glandiax.ready.then(arguments[0])")

    def publish(self, text, mtime_ns=None):
        """The site's worker replaced, as a new build (or an old one put back) replaces it."""
        worker = pathlib.Path(self.copy, "sw.js")
        worker.write_text(text, encoding="utf-8")
        if mtime_ns is not None:
            os.utime(worker, ns=(mtime_ns, mtime_ns))

    def wait_offered(self):
        update = self.driver.find_element(By.ID, "update")
        deadline = time.time() + 10
        while not update.is_displayed() and time.time() < deadline:
            time.sleep(0.05)
        self.assertTrue(update.is_displayed(), "a new version is offered")
        return update

    def take_update(self, update):
        started = self.driver.execute_script("return performance.timeOrigin")
        update.click()
        deadline = time.time() + 10
        reloaded = False
        while not reloaded and time.time() < deadline:
            try:
                reloaded = self.driver.execute_script(
                    "return performance.timeOrigin !== arguments[0] && !!window.glandiax", started)
            except Exception:  # between the two pages
                pass
            time.sleep(0.05)
        self.assertTrue(reloaded, "asked for, the new version is loaded")
        self.driver.execute_async_script("window.glandiax.ready.then(arguments[0])")

    def test_a_first_visit_brings_one_copy_of_each_file(self):
        self.visit()
        kept = self.driver.execute_async_script(
            "caches.keys().then(n => caches.open(n[0])).then(c => c.keys())"
            ".then(r => arguments[0](r.map(q => new URL(q.url).pathname)))")
        bodies = {}
        for path, status, length in self.served.answers:
            if status == 200:
                bodies.setdefault(path, []).append(length)
        self.assertEqual({p: n for p, n in bodies.items() if len(n) > 1}, {},
                         "a file sent twice")
        self.assertLessEqual(set(kept), set(bodies), "every file kept came over the wire once")
        self.assertIn("/glandiax.wasm", kept)

    def test_a_page_left_open_is_offered_a_new_version_when_shown_again(self):
        self.visit()
        self.reload()  # now under the worker
        # Chromium looks for a new worker itself a moment after a page is loaded: only
        # once it has, the new version is published.
        deadline = time.time() + 10
        while self.served.requests.count("/sw.js") < 2 and time.time() < deadline:
            time.sleep(0.05)
        worker = pathlib.Path(self.copy, "sw.js").read_text(encoding="utf-8")
        self.publish(re.sub(r"var VERSION = '[^']*'", "var VERSION = 'next'", worker))
        time.sleep(2)
        self.assertFalse(self.driver.find_element(By.ID, "update").is_displayed(),
                         "nothing looks for a version while the page stays in view")
        # Another tab in front for a moment: this one hidden, then shown again.
        shown = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")
        time.sleep(0.3)
        self.driver.close()
        self.driver.switch_to.window(shown)
        self.wait_offered()

    def test_a_roll_back_is_offered_like_any_version(self):
        self.visit()
        self.reload()
        worker = pathlib.Path(self.copy, "sw.js")
        old, when = worker.read_text(encoding="utf-8"), worker.stat().st_mtime_ns
        self.publish(re.sub(r"var VERSION = '[^']*'", "var VERSION = 'next'", old),
                     when + 60 * 10**9)
        check = ("navigator.serviceWorker.getRegistration().then(r => r.update())"
                 ".then(() => arguments[0]())")
        self.driver.execute_async_script(check)
        self.take_update(self.wait_offered())
        self.assertEqual(self.driver.execute_async_script("caches.keys().then(arguments[0])"),
                         ["glandiax-next"])
        # The earlier build put back, its file as old as it was.
        self.publish(old, when)
        self.driver.execute_async_script(check)
        self.take_update(self.wait_offered())
        self.assertEqual(self.driver.execute_async_script("caches.keys().then(arguments[0])"),
                         ["glandiax-" + re.search(r"var VERSION = '([^']*)'", old).group(1)])

    def test_after_one_visit_the_page_loads_and_works_with_no_network(self):
        self.visit()
        self.assertEqual(
            self.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"],
            [])
        title = self.screen()
        self.served.stop()
        self.driver.execute_cdp_cmd("Network.enable", {})
        self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": True, "latency": 0, "downloadThroughput": 0, "uploadThroughput": 0})
        self.reload()
        self.assertEqual(self.screen(), title)
        self.keys(["Enter", "1", "Enter", "1", "Enter"])  # the menu, a section, an answer
        self.assertIn("Ответ: 1", self.record())
        self.assertNotEqual(self.screen()["text"], title["text"])
        # The section's map too, fetched only now that it is asked for.
        self.driver.find_element(By.ID, "map-open").click()
        self.assertTrue(self.driver.execute_async_script(
            "const done = arguments[0], t0 = Date.now(); (function wait() {"
            "  const way = document.querySelector('#map-view svg .way');"
            "  if (way || Date.now() - t0 > 5000) done(!!way); else setTimeout(wait, 20);"
            "})()"), "the map is drawn offline")
        self.driver.find_element(By.ID, "map-close").click()
        # The font came from the cache as well: the grid is drawn in it.
        self.assertTrue(self.driver.execute_script("return document.fonts.check('16px GlxMono')"))
        # And the folder's own address, as a bookmark or the installed app may open it.
        folder, shown = self.url[:self.url.rindex("/") + 1], self.screen()
        self.driver.get(folder)
        self.assertTrue(self.driver.execute_async_script(
            "const done = arguments[0];"
            "if (window.glandiax) window.glandiax.ready.then(() => done(true)); else done(false)"),
            "the folder's own address loads from the cache")
        self.assertEqual(self.screen(), shown)

    def test_a_new_version_is_offered_and_taken_only_when_asked(self):
        self.visit()
        self.reload()  # now under the worker
        # Typed, so that leaving unsaved would ask; the update's reload must not.
        ActionChains(self.driver).send_keys_to_element(
            self.driver.find_element(By.ID, "screen"),
            Keys.ENTER, "1", Keys.ENTER, "1", Keys.ENTER).perform()
        before = (self.screen(), self.record())
        self.assertIn("Ответ: 1", before[1])
        cached = self.driver.execute_async_script("caches.keys().then(arguments[0])")
        worker = pathlib.Path(self.copy, "sw.js")
        self.publish(re.sub(r"var VERSION = '[^']*'", "var VERSION = 'next'",
                            worker.read_text(encoding="utf-8")))
        self.driver.execute_async_script(
            "navigator.serviceWorker.getRegistration().then(r => r.update()).then(() => arguments[0]())")
        update = self.wait_offered()
        self.assertEqual(update.text, "Доступна новая версия — обновить")
        # Offered, not taken: the consultation goes on under the version it began with.
        time.sleep(0.5)
        self.assertEqual((self.screen(), self.record()), before)
        self.assertTrue(self.driver.execute_async_script(
            "navigator.serviceWorker.getRegistration().then(r => arguments[0](!!r.waiting))"),
            "the new version waits")
        self.assertIn(cached[0], self.driver.execute_async_script("caches.keys().then(arguments[0])"))
        self.driver.get_log("performance")
        self.take_update(update)
        self.assertEqual((self.screen(), self.record()), before)
        self.assertEqual(self.driver.execute_async_script("caches.keys().then(arguments[0])"),
                         ["glandiax-next"])
        self.assertNotIn("Page.javascriptDialogOpening",
                         " ".join(e["message"] for e in self.driver.get_log("performance")))


class FromDisk(browsers.BrowserCase):
    def html_files(self):
        files = sorted(pathlib.Path(self.site).rglob("*.html"))
        self.assertTrue(files)
        return files

    def test_every_html_file_works_from_the_disk_or_points_to_the_one_that_does(self):
        for path in self.html_files():
            self.load(path.resolve().as_uri())
            pointer = self.driver.find_element(By.ID, "from-disk")
            if pointer.is_displayed():
                link = pointer.find_element(By.TAG_NAME, "a").get_attribute("href")
                target = pathlib.Path(urllib.request.url2pathname(link[len("file://"):]))
                self.assertTrue(target.is_file(), path.name)
                self.assertIn("Откройте", pointer.text)
                self.load(link)
                pointer = self.driver.find_element(By.ID, "from-disk")
                self.assertFalse(pointer.is_displayed(), "the pointer leads to a page that works")
            self.keys(["Enter"])  # a program runs: the menu follows the title
            self.assertTrue(any("8" in row for row in self.screen()["text"]), path.name)

    def test_every_html_file_states_its_policy_and_eval_does_not_run(self):
        for path in self.html_files():
            html = path.read_text(encoding="utf-8")
            found = POLICY.findall(html)
            self.assertEqual(len(found), 1, path.name)
            policy = found[0]
            self.assertNotIn("'unsafe-eval'", policy)
            self.assertNotIn("'unsafe-inline'", policy)
            self.assertRegex(policy, r"(^|; )default-src ")
            # The suggested server sends the same policy, framing refused.
            served = urllib.request.urlopen(self.server.url + path.relative_to(self.site).as_posix())
            self.assertEqual(served.headers["Content-Security-Policy"],
                             policy + "; frame-ancestors 'none'")
            for url in (self.server.url + path.name, path.resolve().as_uri()):
                self.load(url)
                if self.driver.find_element(By.ID, "from-disk").is_displayed():
                    continue
                ran = self.driver.execute_async_script(
                    "const done = arguments[0]; let refused = null;"
                    "document.addEventListener('securitypolicyviolation',"
                    "  e => refused = e.violatedDirective);"
                    "window.evalRan = false; setTimeout('window.evalRan = true', 0);"
                    "setTimeout(() => done([window.evalRan, refused]), 100);")
                self.assertEqual(ran, [False, "script-src"], url)
                # The refusal is on the console, as it should be; nothing else is.
                noise = [e["message"] for e in self.driver.get_log("browser")
                         if e["level"] in ("SEVERE", "WARNING")]
                self.assertTrue(noise)
                self.assertEqual([m for m in noise if "unsafe-eval" not in m], [], url)


if __name__ == "__main__":
    ARGS, argv = browsers.arguments()
    unittest.main(argv=argv, verbosity=2)
