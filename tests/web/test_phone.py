#!/usr/bin/env python3
"""The page on phones and zoomed in. At four phone sizes (Chromium's device emulation,
touch) every conclusion's walk shows, at each screen, the question's rows and the
conclusion's rows inside the viewport with nothing scrolled by hand, and the reading view
holds the grid's words row by row; in landscape nothing scrolls sideways and every label
stays inside its button; the toolbar folds into "Меню" and the grid is a switch away. A
zoom set before or after the load (Chromium and Firefox) and WebKit's own
zoom keys (on the Xvfb display) make the text larger, never smaller."""
import math
import os
import subprocess
import time
import unittest

import browsers

ARGS = None
PHONES = ((320, 568), (375, 667), (390, 844), (412, 915))
# The load's layout shift is read at these: phones (touch, in the reading view), a 360 x 640
# and landscape ones among them, the keypad beside the reading view; tablets (touch, the
# grid and the keypad, beside it in landscape); and desktop windows (no touch, the grid)
# at pixel ratios 1 and 2, rows of whole CSS pixels and of halves. (width, height, touch, ratio)
TABLETS = ((768, 1024), (820, 1180), (1180, 820), (1366, 1024), (1280, 800))
LOADS = tuple((w, h, True, 3) for w, h in PHONES + ((360, 640), (844, 390), (667, 375), (568, 320),
                                                   (915, 412))) + \
    tuple((w, h, True, 3) for w, h in TABLETS) + \
    tuple((w, h, False, r) for w, h in ((800, 600), (1024, 768), (1280, 900), (1920, 1080))
          for r in (1, 2))
LANDSCAPES = ((844, 390), (1024, 768))

# Keys through the page API in one call; at each "=" the screen's rows that must be in
# view (the cursor's row with the rows of words right above it, and every row holding a
# conclusion) are measured against the viewport and the reading box, and the reading
# view's rows read against the grid's words. Returns what was wrong, screen by screen.
WALK_IN_VIEW = r"""
const keys = arguments[0], conclusions = arguments[1], wrong = [];
const words = t => t.replace(/[\u2500-\u259f]/g, ' ').split(/\s+/).filter(Boolean).join(' ');
const paras = [...document.querySelectorAll('#reading > p')];
let n = 0;
for (const k of keys) {
  if (k !== '=') { if (!glandiax.key(k)) throw new Error('key refused: ' + k); continue; }
  n++;
  const s = glandiax.screen(), W = s.text.map(words);
  if (!document.getElementById('glx').classList.contains('reads')) { wrong.push([n, 'no reading view']); continue; }
  const shown = paras.map(p => p.hidden ? '' : p.textContent);
  W.forEach((w, r) => { if (shown[r] !== w) wrong.push([n, 'row ' + (r + 1), shown[r], w]); });
  const rows = new Set();
  W.forEach((w, r) => { if (w && conclusions.some(c => w.includes(c))) rows.add(r); });
  if (s.cursor.visible)
    for (let r = s.cursor.row - 1; r >= 0 && (r === s.cursor.row - 1 || W[r]); r--) if (W[r]) rows.add(r);
  const box = document.getElementById('screen').getBoundingClientRect();
  const pad = document.getElementById('keypad').getBoundingClientRect();
  const bottom = Math.min(innerHeight, box.bottom, pad.top > box.top ? pad.top : Infinity);
  for (const r of rows) {
    const at = paras[r].getBoundingClientRect();
    if (at.top < Math.max(0, box.top) - 0.5 || at.bottom > bottom + 0.5 || at.left < -0.5 ||
        at.right > innerWidth + 0.5)
      wrong.push([n, 'row ' + (r + 1) + ' out of view', W[r], [at.top, at.bottom], [box.top, bottom]]);
  }
  for (const p of paras) if (!p.hidden && parseFloat(getComputedStyle(p).fontSize) < 16)
    wrong.push([n, 'text under 16 px', getComputedStyle(p).fontSize]);
  if (document.documentElement.scrollWidth > innerWidth) wrong.push([n, 'sideways scroll']);
}
return wrong;
"""

# The buttons a user can see: each label inside its button, each button inside the window.
LABELS_INSIDE = r"""
const out = [];
for (const b of document.querySelectorAll('button')) {
  const r = b.getBoundingClientRect();
  if (!r.width) continue;
  if (b.scrollWidth > b.clientWidth + 0.5 || b.scrollHeight > b.clientHeight + 0.5)
    out.push([b.textContent, 'label spills', b.scrollWidth, b.clientWidth]);
  if (r.left < -0.5 || r.right > innerWidth + 0.5) out.push([b.textContent, 'outside', r.left, r.right]);
}
if (document.documentElement.scrollWidth > document.documentElement.clientWidth)
  out.push(['page', 'sideways scroll', document.documentElement.scrollWidth, innerWidth]);
return out;
"""

# The size of the screen's text in screen pixels as the page shows it (the reading view's
# or the grid's), with how many CSS pixels one of them is left to the caller.
TEXT_PX = r"""
const reads = document.getElementById('glx').classList.contains('reads');
const el = reads ? document.querySelector('#reading > p:not([hidden])') : document.getElementById('screen');
return [parseFloat(getComputedStyle(el).fontSize) * devicePixelRatio, reads, innerWidth];
"""


# Every layout shift since the page's navigation (an observer asking for the buffered ones
# gets them at once), each with the boxes that moved.
LAYOUT_SHIFTS = r"""
const seen = [];
new PerformanceObserver(list => {
  for (const e of list.getEntries())
    seen.push([e.value, e.sources.map(s => [s.node ? s.node.id || s.node.nodeName : '?',
                                            s.previousRect.toJSON(), s.currentRect.toJSON()])]);
}).observe({type: 'layout-shift', buffered: true});
setTimeout(() => done(seen), 200);
"""


def conclusions():
    return sorted({p["conclusion"] for p in browsers.conclusion_paths(ARGS.twin)})


class Phone(browsers.BrowserCase):

    def tearDown(self):
        browsers.unemulate(self.driver)
        super().tearDown()

    def show(self, width, height, touch=True):
        """The page in a phone's window (a pixel ratio of 3), or a desktop's (1, no touch)."""
        browsers.emulate(self.driver, width, height, scale=3 if touch else 1, touch=touch)
        self.browser.get(self.server.url + "index.html")

    def test_every_walk_keeps_its_question_and_conclusion_in_view(self):
        known = conclusions()
        for width, height in PHONES:
            for p in browsers.conclusion_paths(ARGS.twin):
                self.show(width, height)
                keys = ["=", "Enter", "="] + browsers.answer_keys(p["answers"])
                wrong = self.browser.run(WALK_IN_VIEW, keys, known)
                self.assertEqual(wrong, [], "%d x %d, %s" % (width, height, p["node"]))

    def test_the_load_moves_nothing(self):
        # The files each come a little late and never from the cache, so that the page is
        # painted before its script lays it out, as on a phone's network.
        self.driver.execute_cdp_cmd("Network.enable", {})
        self.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 100, "downloadThroughput": -1, "uploadThroughput": -1})
        try:
            for width, height, touch, ratio in LOADS:
                browsers.emulate(self.driver, width, height, scale=ratio, touch=touch)
                self.browser.get(self.server.url + "index.html")
                time.sleep(0.5)  # the first screen settled
                shifts = self.browser.run_async(LAYOUT_SHIFTS)
                where = "%d x %d%s at %d: %r" % (width, height, " touch" if touch else "", ratio, shifts)
                self.assertEqual(self.browser.run(
                    "return document.getElementById('glx').classList.contains('reads')"),
                    touch and (width, height) not in TABLETS, where)
                self.assertLessEqual(sum(value for value, _ in shifts), 0.01, where)
        finally:
            self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
                "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
            self.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": False})
            self.driver.execute_cdp_cmd("Network.disable", {})

    def test_typed_answer_in_view_above_the_keypad(self):
        for width, height in PHONES:
            self.show(width, height)
            # the longest question screen of the first section, an answer half typed
            self.browser.run(browsers.WALK, ["Enter", "1", "Enter", "1", "2"])
            at = self.browser.run(
                "const r = glandiax.screen().cursor.row;"
                "const p = document.querySelectorAll('#reading > p')[r - 1].getBoundingClientRect();"
                "const c = document.querySelector('#reading .caret').getBoundingClientRect();"
                "return [p.top, p.bottom, c.left, c.right, c.bottom,"
                " document.getElementById('keypad').getBoundingClientRect().top]")
            where = "%d x %d: %r" % (width, height, at)
            self.assertGreaterEqual(at[0], 0, where)
            self.assertLessEqual(at[1], at[5], where)  # above the keypad
            self.assertLessEqual(at[3], width, where)
            self.assertGreater(at[4], at[0], where)    # the caret in the question's row

    def test_landscape_has_no_sideways_scroll_and_every_label_fits(self):
        first = browsers.conclusion_paths(ARGS.twin)[0]
        for width, height in LANDSCAPES + PHONES:
            self.show(width, height)
            for keys in (["Enter", "1", "Enter", "1"],
                         browsers.typed(first["answers"])):
                self.browser.run(browsers.WALK, keys)
                for menu in ("closed", "open"):
                    self.assertEqual(self.browser.run(LABELS_INSIDE), [],
                                     "%d x %d, menu %s" % (width, height, menu))
                    self.browser.run("document.getElementById('menu').click()")

    def test_menu_folds_the_toolbar_and_the_switch_shows_the_grid_panning(self):
        from selenium.webdriver.common.by import By
        self.show(375, 667)
        shown = lambda: self.browser.run(
            "return [...document.querySelectorAll('#controls button')]"
            ".filter(b => b.getBoundingClientRect().width).map(b => b.id || b.dataset.key)")
        self.assertEqual(shown(), ["menu", "view-switch"])
        menu = self.driver.find_element(By.ID, "menu")
        menu.click()
        self.assertEqual(menu.get_attribute("aria-expanded"), "true")
        self.assertIn("F1", shown())
        self.assertIn("new-patient", shown())
        self.driver.find_element(By.CSS_SELECTOR, '#controls [data-key="F1"]').click()
        self.assertEqual(self.browser.run("return glandiax.screen()"),
                         browsers.twin(ARGS.twin, ["F1", "="])[0])
        self.assertEqual(shown(), ["menu", "view-switch"])  # folded again after the command
        self.assertEqual(menu.get_attribute("aria-expanded"), "false")
        self.browser.run(browsers.WALK, ["Escape", "Enter", "1", "Enter", "1"])
        switch = self.driver.find_element(By.ID, "view-switch")
        switch.click()
        time.sleep(0.2)
        grid = self.browser.run(
            "const s = document.getElementById('screen'), h = document.getElementById('grid-hint');"
            "const c = document.getElementById('cursor').getBoundingClientRect(), b = s.getBoundingClientRect();"
            "return {reads: document.getElementById('glx').classList.contains('reads'),"
            " cells: document.querySelector('#rows .row').textContent.length,"
            " pans: s.scrollWidth > s.clientWidth + 1, hint: h.hidden ? 0 : h.getBoundingClientRect().height,"
            " hintText: h.textContent, cursor: [c.left >= b.left - 0.5, c.right <= b.right + 0.5],"
            " font: parseFloat(getComputedStyle(s).fontSize), wide: document.documentElement.scrollWidth - innerWidth}")
        self.assertFalse(grid["reads"], grid)
        self.assertEqual(grid["cells"], 80)
        self.assertTrue(grid["pans"], grid)
        self.assertGreater(grid["hint"], 0, grid)
        self.assertIn("80 × 25", grid["hintText"])
        self.assertEqual(grid["cursor"], [True, True])
        self.assertGreaterEqual(grid["font"], 12)
        self.assertLessEqual(grid["wide"], 0)
        self.assertEqual(switch.get_attribute("aria-pressed"), "true")
        switch.click()
        self.assertTrue(self.browser.run(
            "return document.getElementById('glx').classList.contains('reads')"))


ZOOMS = (1.1, 1.25, 1.5, 2, 3, 4)


def enlarged(test, size, at100, factor, where):
    """The text at a zoom (screen px) against the text at 100 %: never smaller, and at 200 %
    half as large again (further in, the screen's whole text comes first)."""
    test.assertGreaterEqual(size, at100 - 0.01, where)
    if factor == 2:
        test.assertGreaterEqual(size, 1.5 * at100 - 0.01, where)


# Chromium's zoom levels are powers of 1.2 of the zoom factor.
def zoom_level(factor):
    return math.log(factor) / math.log(1.2)


class ChromiumZoom(browsers.BrowserCase):
    """The browser's own zoom, set in its settings (chrome://settings in a tab of its own)
    before the page loads, or while it is open."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.page = cls.driver.current_window_handle
        cls.driver.switch_to.new_window("tab")
        cls.settings = cls.driver.current_window_handle
        cls.driver.get("chrome://settings/appearance")
        cls.driver.switch_to.window(cls.page)

    def set_zoom(self, factor):
        self.driver.switch_to.window(self.settings)
        self.browser.run_async("chrome.settingsPrivate.setDefaultZoom(arguments[0], () => done(true))", factor)
        self.driver.switch_to.window(self.page)
        self.browser.run_async("requestAnimationFrame(() => requestAnimationFrame(() => done(0)))")

    def text(self):
        return self.browser.run(TEXT_PX)

    def test_zoom_before_and_after_the_load_enlarges(self):
        for window in ((1280, 900), (1920, 1080)):
            self.driver.set_window_size(*window)
            self.set_zoom(1)
            self.browser.get(self.server.url + "index.html")
            self.browser.run(browsers.WALK, ["Enter"])
            at100 = self.text()[0]
            for factor in ZOOMS:
                self.set_zoom(factor)          # after the load
                after = self.text()
                self.browser.get(self.server.url + "index.html")   # before it
                self.browser.run(browsers.WALK, ["Enter"])
                before = self.text()
                where = "%r at %d %%: %r / %r, %r at 100 %%" % (window, factor * 100, after, before, at100)
                for size in (after[0], before[0]):
                    enlarged(self, size, at100, factor, where)
                self.set_zoom(1)
                self.browser.get(self.server.url + "index.html")
                self.browser.run(browsers.WALK, ["Enter"])

    def test_at_400_the_question_its_answers_and_the_typed_line_stay_in_view(self):
        self.driver.set_window_size(1280, 900)
        self.set_zoom(4)
        try:
            self.browser.get(self.server.url + "index.html")
            self.browser.run(browsers.WALK, ["Enter", "1"])
            seen = self.browser.run(
                "const box = document.getElementById('screen').getBoundingClientRect();"
                "return [...document.querySelectorAll('#reading > p:not([hidden])')].map(p => {"
                "  const r = p.getBoundingClientRect();"
                "  return [p.textContent, r.top >= box.top - 0.5 && r.bottom <= Math.min(box.bottom, innerHeight) + 0.5]; })")
            self.assertTrue(seen, "no reading view at 400 %")
            self.assertEqual([t for t, inside in seen if not inside], [])
            self.assertTrue(seen[-1][0].endswith("1"), seen[-1])  # the answer typed
        finally:
            self.set_zoom(1)


class FirefoxZoom(unittest.TestCase):
    """Firefox's own zoom, set by its browser window's script (Marionette's chrome context,
    which Firefox opens only with --remote-allow-system-access) on the page's tab: while the
    page is open, and before a load in the tab so zoomed (the site's zoom, as Firefox keeps
    it for the next visit)."""

    @classmethod
    def setUpClass(cls):
        cls.server = browsers.Server(ARGS.site)
        cls.browser = browsers.firefox(["--remote-allow-system-access"])
        cls.browser.resize(1280, 900)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.stop()

    def set_zoom(self, factor):
        b = self.browser
        b.command("Marionette:SetContext", {"value": "chrome"})
        try:
            b.run("FullZoom.setZoom(arguments[0], gBrowser.selectedBrowser)", factor)
        finally:
            b.command("Marionette:SetContext", {"value": "content"})
        b.run_async("requestAnimationFrame(() => requestAnimationFrame(() => done(0)))")

    def load(self):
        self.browser.get(self.server.url + "index.html")
        self.browser.run(browsers.WALK, ["Enter"])
        return self.browser.run(TEXT_PX)

    def sizes(self, before_the_load):
        """Each zoom set while the page is open at 100 % (as a user zooms on a visit), then the
        text at once or after a load so zoomed; a load at 100 % after it is as the first."""
        self.set_zoom(1)
        at100 = self.load()[0]
        try:
            for factor in ZOOMS:
                self.set_zoom(factor)
                now = self.load() if before_the_load else self.browser.run(TEXT_PX)
                yield factor, now, at100
                self.set_zoom(1)
                self.assertAlmostEqual(self.load()[0], at100, delta=0.01, msg="100 %% after %r" % factor)
        finally:
            self.set_zoom(1)

    def test_zoom_after_the_load_enlarges(self):
        for factor, now, at100 in self.sizes(False):
            enlarged(self, now[0], at100, factor, "%d %%: %r, %r at 100 %%" % (factor * 100, now, at100))

    # Firefox scales the window's outer size, the screen's and the pixel ratio alike with its
    # zoom: a page loaded zoomed tells the zoom by the ratio it saw the screen at unzoomed.
    def test_zoom_before_the_load_enlarges(self):
        for factor, now, at100 in self.sizes(True):
            enlarged(self, now[0], at100, factor, "%d %%: %r, %r at 100 %%" % (factor * 100, now, at100))


class WebKitZoom(unittest.TestCase):
    """WebKit's zoom keeps devicePixelRatio: Ctrl+plus pressed on MiniBrowser's window on
    the test's Xvfb display, as a user would, each step 1.2 times the last."""

    def test_zoom_keys_enlarge(self):
        server = browsers.Server(ARGS.site)
        browser = browsers.webkit()
        try:
            display = {"DISPLAY": browser.display}
            browser.resize(1280, 800)
            browser.get(server.url + "index.html")
            browser.run(browsers.WALK, ["Enter"])
            at100 = browser.run(TEXT_PX)
            sizes = []
            for step in range(1, 5):
                subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+plus"], check=True,
                               env=dict(os.environ, **display))
                deadline = time.time() + 5
                while time.time() < deadline and browser.run("return innerWidth") > 1280 / 1.2 ** step + 2:
                    time.sleep(0.05)
                time.sleep(0.3)
                now = browser.run(TEXT_PX)
                sizes.append(now)
                # one CSS pixel is 1.2^step screen pixels now
                self.assertGreaterEqual(now[0] * 1.2 ** step, at100[0] - 0.01, (step, now, at100))
            self.assertGreaterEqual(sizes[3][0] * 1.2 ** 4, 1.5 * at100[0], (sizes, at100))
        finally:
            browser.quit()
            server.stop()


def main():
    global ARGS
    ARGS, argv = browsers.arguments()
    unittest.main(argv=argv, verbosity=2)


if __name__ == "__main__":
    main()
