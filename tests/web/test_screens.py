#!/usr/bin/env python3
"""The page's presentation on every screen and for every reader: the layout at desktop
widths and on phones and tablets in Chromium and WebKit, browser zoom; the reading of the
grid, the live region and axe-core's rules; Enter on a focused button, the keypad's paging,
the loading state; the cursor's blink; the first tones after a gesture and none before;
the page's own help."""
import argparse
import re
import time
import unittest

import browsers

ARGS = None
RULE_CHARS = re.compile("[\u2500-\u259f]")


def words(text):
    return " ".join(RULE_CHARS.sub(" ", text).split())


# What the layout test reads from the page: the grid's box, its rows and cells, the
# cursor, and the viewport.
LAYOUT = """
const screen = document.getElementById('screen'), rows = document.getElementById('rows');
const box = screen.getBoundingClientRect(), first = rows.querySelector('.row');
const spans = [...first.children];
const cells = spans.reduce((n, s) => n + s.textContent.length, 0);
const gridWidth = spans.reduce((w, s) => w + s.getBoundingClientRect().width, 0);
const cur = document.getElementById('cursor').getBoundingClientRect();
return {box: [box.left, box.top, box.right, box.bottom], gridLeft: first.getBoundingClientRect().left,
        gridWidth: gridWidth, cells: cells, rowHeight: first.getBoundingClientRect().height,
        font: parseFloat(getComputedStyle(screen).fontSize), dpr: devicePixelRatio,
        scroll: [screen.scrollLeft, screen.scrollTop, screen.scrollWidth, screen.scrollHeight,
                 screen.clientWidth, screen.clientHeight],
        cursor: [cur.left, cur.top, cur.right, cur.bottom], cursorShown: !document.getElementById('cursor').hidden,
        keypad: !document.getElementById('keypad').hidden && document.getElementById('keypad').getBoundingClientRect().toJSON(),
        reads: document.getElementById('glx').classList.contains('reads'),
        controls: document.getElementById('controls').getBoundingClientRect().bottom,
        w: document.documentElement.clientWidth, h: innerHeight};
"""

WIDTHS = (640, 800, 1024, 1100, 1180, 1280, 1440, 1920)
# name, width, height, device pixel ratio, touch
DEVICES = (("phone", 390, 844, 3, True), ("phone landscape", 844, 390, 3, True),
           ("tablet", 820, 1180, 2, True), ("tablet landscape", 1180, 820, 2, True),
           ("laptop", 1280, 720, 1, False))


class Layout:
    """Shared by the Chromium and WebKit cases: `show(width, height, dpr, touch)` lays the
    page out in a viewport of that size."""

    def settled_layout(self):
        """The layout once the page has fitted itself: the same over three frames (a busy
        machine may deliver the fit's resize observations a little late)."""
        seen, deadline = [], time.time() + 5
        while time.time() < deadline:
            seen.append(self.browser.run_async(
                "requestAnimationFrame(() => requestAnimationFrame(() => done(null)))") or
                self.browser.run(LAYOUT))
            if len(seen) >= 3 and seen[-1] == seen[-2] == seen[-3]:
                break
        return seen[-1]

    def check_layout(self, name, shown, phone=False):
        L = self.settled_layout()
        where = "%s %s: %r" % (self.browser.name, name, L)
        self.assertEqual(L["reads"], phone, where)
        if phone:  # the reading view, in the window and never scrolling sideways
            self.assertGreaterEqual(L["font"], 16, where)
            self.assertGreaterEqual(L["box"][0], -0.01, where)
            self.assertLessEqual(L["box"][2], L["w"] + 0.01, where)
            self.assertLessEqual(L["box"][3], L["h"] + 0.01, where)
            self.assertLessEqual(L["scroll"][2], L["scroll"][4], where)
            return L
        self.assertEqual(L["cells"], 80, where)
        # The box lies inside the viewport and the grid starts at its left edge.
        self.assertGreaterEqual(L["box"][0], -0.01, where)
        self.assertLessEqual(L["box"][2], L["w"] + 0.01, where)
        self.assertAlmostEqual(L["gridLeft"] + L["scroll"][0], L["box"][0], delta=0.5, msg=where)
        pans = L["scroll"][2] > L["scroll"][4] + 1 or L["scroll"][3] > L["scroll"][5] + 1
        self.assertFalse(pans, where)
        self.assertLessEqual(L["box"][0] + L["gridWidth"], L["w"] + 0.01, where)
        # the largest that fits: a row one device pixel higher would not, its 80 cells
        # measured in this browser at that size
        up = (L["rowHeight"] * L["dpr"] + 1) / L["dpr"]
        wider = self.browser.run(
            "const s = document.createElement('span');"
            "s.style.cssText = 'position:absolute;white-space:pre;font-family:GlxMono;"
            "font-size:' + arguments[0] + 'px';"
            "s.textContent = '\u2500\u0416M0'.repeat(20); document.body.appendChild(s);"
            "const w = s.getBoundingClientRect().width; s.remove(); return w;",
            up * L["font"] / L["rowHeight"])
        beside = L["keypad"]["width"] if L["keypad"] and L["keypad"]["left"] > L["box"][0] else 0
        self.assertTrue(up * 25 > L["h"] - (L["controls"] - L["box"][3] + L["box"][1]) or
                        wider > L["w"] - beside, where)
        if L["keypad"] and shown[0] > shown[1]:  # landscape: the keypad beside the grid
            self.assertGreaterEqual(L["keypad"]["left"], L["box"][2] - 0.5, where)
        if L["cursorShown"]:  # the cursor's cell in sight
            self.assertGreaterEqual(L["cursor"][0], L["box"][0] - 0.5, where)
            self.assertLessEqual(L["cursor"][2], L["box"][2] + 0.5, where)
            self.assertLessEqual(L["cursor"][3], L["box"][3] + 0.5, where)
        return L

    def test_every_width_and_device(self):
        for width in WIDTHS:
            shown = self.show(width, 800, 1, False)
            self.check_layout("%d x 800" % width, shown)
        answers = browsers.conclusion_paths(ARGS.twin)[0]["answers"][:2]
        for name, w, h, dpr, touch in DEVICES:
            shown = self.show(w, h, dpr, touch)
            phone = name.startswith("phone")
            self.check_layout(name, shown, phone)
            # at a question with an answer half typed
            self.browser.run(browsers.WALK, ["Enter"] + browsers.typed(answers) + ["2"])
            L = self.check_layout(name + ", typing", shown, phone)
            self.assertTrue(L["cursorShown"])


class ChromiumPage(Layout, browsers.BrowserCase):

    def setUp(self):
        self.driver.get_log("browser")

    def tearDown(self):
        browsers.unemulate(self.driver)
        for cmd, arg in (("Emulation.setEmulatedMedia", {"features": []}),
                         ("Emulation.setScriptExecutionDisabled", {"value": False})):
            self.driver.execute_cdp_cmd(cmd, arg)
        super().tearDown()

    def load(self, query=""):
        self.browser.get(self.server.url + "index.html" + query)

    def show(self, width, height, dpr, touch):
        browsers.emulate(self.driver, width, height, scale=dpr, touch=touch)
        self.load()
        return (width, height)

    def test_zoom_enlarges_the_text(self):
        # Zoom keeps the window's device pixels and raises the pixel ratio.
        sizes = []
        for zoom in (1, 2, 4):
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": 1280 // zoom, "height": 720 // zoom, "deviceScaleFactor": zoom,
                "mobile": False})
            if zoom == 1:
                self.load()
            L = self.settled_layout()
            sizes.append(L["font"] * L["dpr"])
            self.assertGreaterEqual(L["box"][0], -0.01)
            self.assertLessEqual(L["box"][2], L["w"] + 0.01)
        # half the zoom's step at 200 %; at 400 % in a window this small the whole screen
        # comes first (the reading view), its text no smaller than before the zoom
        self.assertGreaterEqual(sizes[1], 1.5 * sizes[0] - 0.01, sizes)
        self.assertGreaterEqual(sizes[2], sizes[0] - 0.01, sizes)

    # --- readers ------------------------------------------------------------------------

    def spoken(self):
        return self.browser.run("return document.getElementById('spoken').innerText")

    def test_live_region_says_each_question_and_the_conclusion(self):
        for p in browsers.conclusion_paths(ARGS.twin)[::15]:
            self.load()
            keys = ["Enter", "="] + browsers.answer_keys(p["answers"])
            native = browsers.twin(ARGS.twin, keys)
            said = []
            for k in keys:
                if k == "=":
                    said.append(self.spoken())
                else:
                    self.browser.run("glandiax.key(arguments[0])", k)
            for screen, text in zip(native, said):
                question = words(screen["text"][screen["cursor"]["row"] - 1])
                if screen["cursor"]["visible"]:
                    self.assertIn(question, " ".join(text.split()), p["node"])
                self.assertIsNone(RULE_CHARS.search(text))
            self.assertIn(words(p["conclusion"]), " ".join(said[-1].split()))
        # The answer typed, an overlay opened and closed.
        self.load()
        lines = []
        for k in ("Enter", "1", "2", "Backspace", "F1", "PageDown", "Escape"):
            self.browser.run("glandiax.key(arguments[0])", k)
            lines.append(" ".join(self.spoken().split()))
        self.assertEqual(lines[1:4], ["Ответ: 1", "Ответ: 12", "Ответ: 1"])
        self.assertIn("СПРАВКА", lines[4])
        self.assertIn("стр. 2", lines[5])
        self.assertTrue(lines[6].startswith("Справка закрыта"), lines[6])

    def test_readers_hear_the_title_in_a_line_and_a_restored_screen(self):
        self.load()
        title = self.spoken()
        self.assertEqual(len(title.strip().splitlines()), 1, title)
        shown = [words(r) for r in self.browser.run("return glandiax.screen()")["text"]]
        self.assertLess(len(title), len(" ".join(filter(None, shown))) / 4, title)
        self.assertIn("GLANDIAX", title)
        # A question, then a reload: the tab's consultation comes back, and so does what
        # readers hear of it (not the title it was drawn over).
        keys = ["Enter", "1", "Enter", "1", "Enter"]  # a section, its first answer
        self.browser.run(browsers.WALK, keys)
        native = browsers.twin(ARGS.twin, keys + ["="])[0]
        self.driver.refresh()
        self.browser.ready()
        self.assertEqual(self.browser.run("return glandiax.screen()"), native)
        said = " ".join(self.spoken().split())
        question = words(native["text"][native["cursor"]["row"] - 1])
        self.assertTrue(said.endswith(question), said)
        self.assertNotIn(title.strip(), said)
        self.assertIn("Восстановлено", self.browser.run(
            "return document.getElementById('status').textContent"))

    def test_accessibility_tree_reads_words_without_rules_or_padding(self):
        self.load("?keypad=1")
        self.browser.run(browsers.WALK, ["Enter"])
        tree = self.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        names = [n.get("name", {}).get("value", "") for n in tree if not n.get("ignored")]
        text = "\n".join(names)
        self.assertIsNone(RULE_CHARS.search(text))
        self.assertNotIn("   ", text)
        self.assertIn("ЭНДОКРИНОЛОГИЯ", text)
        self.assertIn("1- Сахарный диабет", text)
        roles = [(n.get("role", {}).get("value"), n.get("name", {}).get("value"))
                 for n in tree if not n.get("ignored")]
        self.assertEqual([r for r in roles if r[0] == "heading"][:1],
                         [("heading", self.browser.run("return document.querySelector('h1').textContent"))])
        self.assertIn(("group", "Клавиатура"), roles)
        keys = self.browser.run("return [...document.querySelectorAll('#controls [data-key]')]"
                                ".map(b => [b.dataset.key, b.getAttribute('aria-keyshortcuts')])")
        self.assertEqual([k for k, s in keys if k != s], [])

    def test_axe_finds_no_violation(self):
        if not ARGS.axe:
            self.skipTest("no axe-core given (--axe)")
        with open(ARGS.axe, encoding="utf-8") as f:
            axe = f.read()
        first = browsers.conclusion_paths(ARGS.twin)[0]["answers"]
        states = (("title", []), ("a question", ["Enter", "1", "Enter"]),
                  ("a conclusion", ["Enter"] + browsers.typed(first)),
                  ("the help", ["Enter", "F1"]), ("the record", ["Enter", "1", "Enter", "F3"]),
                  ("the map", ["Enter", "1", "Enter", "1", "Enter"]))
        # and on a phone: the reading view, its menu open, the grid at the switch
        states = [s + ([], False) for s in states] + [
            ("a question on a phone", ["Enter", "1", "Enter"], [], True),
            ("a conclusion on a phone, the menu open", states[2][1], ["menu"], True),
            ("the grid on a phone", ["Enter", "1"], ["view-switch"], True)]
        for name, keys, clicks, phone in states:
            if phone:
                self.show(375, 667, 3, True)
            else:
                self.load("?keypad=1")
            self.browser.run(axe)
            self.browser.run(browsers.WALK, keys)
            for c in clicks:
                self.browser.run("document.getElementById(arguments[0]).click()", c)
            if name == "the map":
                self.browser.run_async(
                    "document.getElementById('map-open').click(); (function wait() {"
                    "  if (document.querySelector('#map-view svg .at')) done();"
                    "  else setTimeout(wait, 20);"
                    "})()")
            found = self.browser.run_async(
                "axe.run(document, {resultTypes: ['violations']}).then(r => done("
                "r.violations.map(v => [v.id, v.impact, v.nodes.map(n => n.target.join(' '))])))")
            self.assertEqual(found, [], name)

    # --- keys -----------------------------------------------------------------------------

    def test_enter_ends_a_typed_answer_even_on_a_focused_button(self):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.by import By
        from selenium.webdriver.common.keys import Keys
        self.load()
        help_button = self.driver.find_element(By.CSS_SELECTOR, '#controls [data-key="F1"]')
        ActionChains(self.driver).send_keys(Keys.ENTER).perform()   # the title: to the menu
        self.browser.run("arguments[0].focus()", help_button)
        ActionChains(self.driver).send_keys("1", Keys.ENTER).perform()
        keys = ["Enter", "1", "Enter", "="]
        self.assertEqual(self.browser.run("return glandiax.screen()"),
                         browsers.twin(ARGS.twin, keys)[0])
        # With nothing typed, Enter on the button is the button's; after it, keys go to the
        # program again.
        self.browser.run("arguments[0].focus()", help_button)
        ActionChains(self.driver).send_keys(Keys.ENTER).perform()
        ActionChains(self.driver).send_keys(Keys.ESCAPE, "2").perform()
        self.assertEqual(self.browser.run("return glandiax.screen()"),
                         browsers.twin(ARGS.twin, keys[:-1] + ["F1", "Escape", "2", "="])[0])
        self.assertEqual(self.browser.run("return document.activeElement.id"), "screen")

    def test_keypad_pages_the_overlays(self):
        from selenium.webdriver.common.by import By
        self.load("?keypad=1")
        names = ["Enter", "F1", "PageDown", "PageDown", "PageUp", "Escape", "F3", "PageUp"]
        page = []
        for n in names:
            if n.startswith("F"):
                self.browser.run("glandiax.key(arguments[0])", n)
            else:
                self.driver.find_element(By.CSS_SELECTOR, '#keypad [data-key="%s"]' % n).click()
            page.append(self.browser.run("return glandiax.screen()"))
        native = browsers.twin(ARGS.twin, [x for n in names for x in (n, "=")])
        self.assertEqual(page, native)
        self.assertNotEqual(page[2], page[3])
        self.assertEqual(page[2], page[4])

    def test_before_the_engine_is_ready(self):
        self.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
        self.driver.get(self.server.url + "index.html")
        state = self.browser.run(
            "return {loading: document.getElementById('loading').textContent,"
            " noscript: getComputedStyle(document.querySelector('.noscript')).display,"
            " enabled: [...document.querySelectorAll('#controls button, #keypad button')]"
            "  .filter(b => !b.disabled).length,"
            " busy: document.getElementById('glx').getAttribute('aria-busy'),"
            " description: document.querySelector('meta[name=description]').content}")
        self.assertIn("Загрузка", state["loading"])
        self.assertNotEqual(state["noscript"], "none")
        self.assertEqual(state["enabled"], 0)
        self.assertEqual(state["busy"], "true")
        self.assertIn("GLANDIAX", state["description"])
        self.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})
        self.load()
        self.assertEqual(self.browser.run(
            "return [document.getElementById('loading'), "
            "[...document.querySelectorAll('#controls button')].filter(b => b.disabled).length,"
            " document.getElementById('glx').getAttribute('aria-busy')]"), [None, 0, None])

    # --- the cursor -------------------------------------------------------------------------

    def cursor_samples(self, seconds):
        return self.browser.run_async(
            "const c = document.getElementById('cursor'), seen = [];"
            "const t = setInterval(() => seen.push(getComputedStyle(c).opacity), 50);"
            "setTimeout(() => { clearInterval(t); done([...new Set(seen)]); }, arguments[0]);",
            seconds * 1000)

    def test_the_blink_stops_and_honours_reduced_motion_and_forced_colours(self):
        self.load()
        self.browser.run(browsers.WALK, ["Enter"])
        self.assertEqual(sorted(self.cursor_samples(1.2)), ["0", "1"])
        time.sleep(4.5)
        self.assertEqual(self.cursor_samples(1.0), ["1"])
        self.assertEqual(self.browser.run("return document.getAnimations().length"), 0)
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": [
            {"name": "prefers-reduced-motion", "value": "reduce"},
            {"name": "forced-colors", "value": "active"}]})
        self.browser.run(browsers.WALK, ["1"])
        self.assertEqual(self.cursor_samples(1.0), ["1"])
        colours = self.browser.run(
            "return [getComputedStyle(document.getElementById('cursor')).backgroundColor,"
            " getComputedStyle(document.getElementById('screen')).backgroundColor]")
        self.assertNotIn(colours[0], ("rgba(0, 0, 0, 0)", "transparent", colours[1]))

    # --- sound --------------------------------------------------------------------------------

    def test_no_tone_before_a_gesture_and_the_first_chime_whole(self):
        self.load()
        self.browser.run(browsers.WALK, ["Enter", "9", "Enter"])   # the page API is no gesture
        self.assertEqual(self.browser.run("return glandiax.tones()"), [])
        check_first_chime(self, self.browser, ["9", "\ue007"])  # the menu again: its chime
        check_rest_and_wake(self, self.browser, ["9", "\ue007"])

    # --- help ------------------------------------------------------------------------------------

    def test_the_pages_help_names_its_buttons_and_no_terminal_keys(self):
        self.load("?keypad=1")
        keys = ["Enter", "F1", "="] + ["PageDown", "="] * 4
        help_text = "\n".join("\n".join(s["text"]) for s in self.browser.run(browsers.WALK, keys))
        labels = self.browser.run(
            "return [...document.querySelectorAll('#controls button:not([hidden]), #keypad [aria-label]')]"
            ".map(b => b.getAttribute('aria-label') || b.textContent)")
        labels += ["PgUp", "PgDn"]
        for label in labels:
            self.assertIn(label.split(":")[0], help_text)
        for terminal_only in ("Ctrl+C", "Ctrl+Z", "--record"):
            self.assertNotIn(terminal_only, help_text)
        # the page about the program, closed by the version line every record carries
        version = self.browser.run("return glandiax.versionLine()")
        self.assertIn("О программе", help_text)
        self.assertIn("Версия: " + version, help_text)
        self.assertRegex(version, r"^GLANDIAX \d+\.\d+\.\d+, таблицы [0-9a-f]{16}$")


def check_first_chime(test, browser, keys):
    """Real keys wake the sound; the first chime's tones are set ahead of the audio clock
    once it runs, one after another."""
    from selenium.webdriver.common.action_chains import ActionChains
    browser.run("document.getElementById('screen').focus()")
    ActionChains(browser.driver).send_keys(*keys).perform()
    tones = browser.run_async(
        "const t0 = Date.now(); (function wait() {"
        "  const t = glandiax.tones();"
        "  if (t.length >= 3 || Date.now() - t0 > 5000) done(t); else setTimeout(wait, 20);"
        "})()")
    test.assertEqual([(t["hz"], t["heard"]) for t in tones], [(554, True), (831, True), (25000, False)])
    test.assertTrue(tones[0]["running"], tones)
    test.assertGreater(tones[0]["start"], tones[0]["clock"], tones)
    for a, b in zip(tones, tones[1:]):
        test.assertAlmostEqual(a["end"], b["start"], places=9)


# The audio's state once it is no longer arguments[0] (or after 10 s).
AUDIO_LEAVES = ("const t0 = Date.now(), from = arguments[0]; (function wait() {"
                "  const s = glandiax.audio();"
                "  if (s !== from || Date.now() - t0 > 10000) done(s); else setTimeout(wait, 50);"
                "})()")


def check_rest_and_wake(test, browser, keys):
    """Once the last tone has ended the audio rests, and long at rest it is closed; the next
    real key's tones wake it (a new context, once closed) and start ahead of its clock
    (heard whole); with the sound off it rests at once."""
    test.assertEqual(browser.run_async(AUDIO_LEAVES, "running"), "suspended")
    woken_by(test, browser, keys)
    browser.run("document.getElementById('sound').click()")
    test.assertEqual(browser.run_async(
        "setTimeout(() => done(glandiax.audio()), 200)"), "suspended")
    browser.run("document.getElementById('sound').click()")
    test.assertEqual(browser.run_async(AUDIO_LEAVES, "suspended"), "closed")
    woken_by(test, browser, keys)


def woken_by(test, browser, keys):
    from selenium.webdriver.common.action_chains import ActionChains
    count = len(browser.run("return glandiax.tones()"))
    ActionChains(browser.driver).send_keys(*keys).perform()
    # every tone of those keys: none more for a while
    tones = browser.run_async(
        "const t0 = Date.now(), count = arguments[0]; let seen = -1, since = Date.now();"
        "(function wait() {"
        "  const t = glandiax.tones().slice(count);"
        "  if (t.length !== seen) { seen = t.length; since = Date.now(); }"
        "  if ((t.length >= 3 && Date.now() - since > 300) || Date.now() - t0 > 5000) done(t);"
        "  else setTimeout(wait, 20);"
        "})()", count)
    test.assertEqual([t["hz"] for t in tones[-3:]], [554, 831, 25000])
    test.assertTrue(tones[0]["running"], tones)
    test.assertGreater(tones[0]["start"], tones[0]["clock"], tones)
    test.assertEqual(browser.run("return glandiax.audio()"), "running")


class WebKitPage(Layout, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = browsers.Server(ARGS.site)
        cls.browser = browsers.webkit()

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.stop()

    def _callTestMethod(self, method):
        # WebKit's MiniBrowser on a busy machine now and then loses its web process
        # ("session deleted because of page crash or hang"): then a new browser, and the
        # test once more. A failed assertion is never tried again.
        from selenium.common.exceptions import InvalidSessionIdException
        try:
            method()
        except InvalidSessionIdException:
            try:
                type(self).browser.quit()
            except Exception:  # the browser is gone already
                pass
            type(self).browser = browsers.webkit()
            method()

    def show(self, width, height, dpr, touch):
        shown = self.browser.resize(width, height)
        self.browser.get(self.server.url + "index.html" + ("?keypad=1" if touch else ""))
        return shown

    def test_the_first_chime_whole(self):
        self.browser.get(self.server.url + "index.html")
        check_first_chime(self, self.browser, ["\ue007"])  # Enter: the menu's chime
        check_rest_and_wake(self, self.browser, ["9", "\ue007"])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--axe", default="")
    ARGS, argv = browsers.arguments(parser)
    unittest.main(argv=argv, verbosity=2)


if __name__ == "__main__":
    main()
