#!/usr/bin/env python3
"""The page in a real headless Chromium: every screen of a walk to each conclusion, text
and colours, against the native engine's (screens_twin); the single file from file://;
keys, keypad, buttons, sound, the exit and the layout. No request may leave the page's
folder and the browser's console must stay free of errors."""
import argparse
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import time
import unittest

import browsers

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
from selenium.webdriver.common.keys import Keys

ARGS = None
SECTIONS = ("DM", "TH", "OB", "AD", "IC", "CL", "CO")


def twin(lines):
    return browsers.twin(ARGS.twin, lines)


def conclusion_paths():
    return browsers.conclusion_paths(ARGS.twin)


answer_keys = browsers.answer_keys


class Page(browsers.BrowserCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        os.makedirs(ARGS.artefacts, exist_ok=True)

    def tearDown(self):
        super().tearDown()
        self.assert_requests_inside_folder()

    # --- helpers -----------------------------------------------------------------------

    def load(self, url):
        self.browser.get(url)  # a fresh start: the tab keeps its consultations over a reload
        self.folder = url.split("?")[0].rsplit("/", 1)[0] + "/"

    def assert_requests_inside_folder(self):
        names = self.driver.execute_script(
            "return performance.getEntriesByType('resource').map(e => e.name)")
        outside = [n for n in names
                   if not n.startswith(self.folder) and not n.startswith("data:")]
        self.assertEqual(outside, [], "requests outside the page's folder")

    def page_walk(self, keys):
        """Keys through the page API; "=" takes the screen as the page's rows show it."""
        return self.browser.run(browsers.WALK, keys)

    def assert_same_screens(self, page, native, keys):
        self.assertEqual(len(page), len(native))
        for i, (p, n) in enumerate(zip(page, native)):
            if p != n:
                where = [k for k in keys if k != "="]
                rows = [r + 1 for r in range(25) if p["text"][r] != n["text"][r] or
                        p["fg"][r] != n["fg"][r] or p["bg"][r] != n["bg"][r]]
                self.fail("screen %d differs (rows %s, cursor %s vs %s) after keys %s\n"
                          "page:   %r\nnative: %r" % (
                              i, rows, p["cursor"], n["cursor"], where[:40],
                              p["text"][rows[0] - 1] if rows else "",
                              n["text"][rows[0] - 1] if rows else ""))

    def walk_and_compare(self, keys):
        page = self.page_walk(keys)
        native = twin(keys)
        self.assert_same_screens(page, native, keys)
        return native

    # --- the walks ---------------------------------------------------------------------

    def test_every_conclusion_from_the_site_matches_the_native_screens(self):
        self.load(self.server.url + "index.html")
        self.driver.save_screenshot(os.path.join(ARGS.artefacts, "title.png"))
        paths = conclusion_paths()
        self.assertEqual({p["node"][:2] for p in paths}, set(SECTIONS))
        # Each walk in a fresh page, from the title: a conclusion may be followed by more
        # questions, so the walks do not chain through the finish step.
        seen = []
        for p in paths:
            if seen:
                self.load(self.server.url + "index.html")
            keys = ["=", "Enter", "="] + answer_keys(p["answers"])
            native = self.walk_and_compare(keys)
            self.assertIn(p["conclusion"], " ".join(native[-1]["text"]), p["node"])
            seen += native
        self.check_font_covers(seen)
        # A conclusion to look at.
        self.load(self.server.url + "index.html")
        self.page_walk(["Enter"] + answer_keys(paths[0]["answers"]))
        self.driver.save_screenshot(os.path.join(ARGS.artefacts, "conclusion.png"))

    def test_the_map_draws_the_way_of_every_conclusion_walk(self):
        # Each walk ended as the record keeps it (one that asks on after its conclusion left
        # for the menu by its last answer); F4 over it: the ids drawn apart are the nodes the
        # engine ran through and the arrows between consecutive ones, the set glandiax-map
        # --trace draws from the walk's FHIR line; the grid under it unchanged, Escape closes it.
        for p in conclusion_paths():
            typed = browsers.typed(p["answers"])
            first = len(p["answers"][0]) + 1
            keys, rest = ["Enter"] + typed[:first], typed[first:]
            native = twin(keys + ["@"] + rest + ["@"])
            if native[-1]["options"]:
                rest += [str(native[-1]["options"]), "Enter"]
                native = twin(keys + ["@"] + rest + ["@"])
            ran = native[-1]["visited"][len(native[0]["visited"]) - 1:]
            expected = set(ran) | {a + "-" + b for a, b in zip(ran, ran[1:])}
            self.load(self.server.url + "index.html")
            self.page_walk(keys + rest)
            before = self.screen()
            screen_el = self.driver.find_element(By.ID, "screen")
            ActionChains(self.driver).send_keys_to_element(screen_el, Keys.F4).perform()
            drawn = self.driver.execute_async_script(
                "const done = arguments[0], t0 = Date.now(); (function wait() {"
                "  const svg = document.querySelector('#map[open] #map-view svg');"
                "  if (!svg && Date.now() - t0 < 5000) return setTimeout(wait, 20);"
                "  done(svg && {way: [...svg.querySelectorAll('.way')].map(g => g.id),"
                "               at: [...svg.querySelectorAll('.at')].map(g => g.id)});"
                "})()")
            self.assertIsNotNone(drawn, p["node"])
            traced = self.traced(self.driver.execute_script("return glandiax.fhir()"))
            self.assertEqual(set(drawn["way"]), expected, p["node"])
            self.assertEqual(set(drawn["way"]), traced["way"], p["node"])
            self.assertEqual(drawn["at"], traced["at"], p["node"])
            self.assertEqual(self.screen(), before, "the map over the grid changes no cell")
            ActionChains(self.driver).send_keys(Keys.ESCAPE).perform()
            self.assertFalse(self.driver.execute_script(
                "return document.getElementById('map').open"), "Escape closes the map")
            self.assertEqual(self.screen(), before, "Escape went to the map, not the program")
        self.driver.save_screenshot(os.path.join(ARGS.artefacts, "map-closed.png"))

    def traced(self, fhir):
        """The ids `glandiax-map --trace` classes "way" in the DOT of a --fhir file, and
        the one it classes "way at"."""
        with tempfile.NamedTemporaryFile("w", suffix=".ndjson", encoding="utf-8") as f:
            f.write(fhir)
            f.flush()
            dot = subprocess.run([ARGS.map, "--trace", f.name], capture_output=True,
                                 text=True, check=True).stdout
        way, at = set(), []
        for line in dot.splitlines():
            mark = re.search(r'class="(way(?: at)?)"', line)
            if mark:
                ident = re.search(r'(?:\[|, )id="([^"]+)"', line).group(1)
                way.add(ident)
                if mark.group(1) == "way at":
                    at.append(ident)
        return {"way": way, "at": at}

    def test_the_map_button_and_before_any_consultation(self):
        self.load(self.server.url + "index.html")
        button = self.driver.find_element(By.ID, "map-open")
        self.assertIn("F4", button.get_attribute("aria-keyshortcuts"))
        button.click()
        note = self.driver.find_element(By.ID, "map-note").text
        self.assertIn("Консультации ещё не было", note)
        self.driver.find_element(By.ID, "map-close").click()
        self.page_walk(["Enter", "7", "Enter"])  # a section's first question
        button.click()
        drawn = self.driver.execute_async_script(
            "const done = arguments[0], t0 = Date.now(); (function wait() {"
            "  const at = document.querySelector('#map-view svg .at');"
            "  if (!at && Date.now() - t0 < 5000) return setTimeout(wait, 20);"
            "  done({at: at && at.id, way: [...document.querySelectorAll('#map-view .way')].length,"
            "        listed: document.querySelectorAll('#map-list li').length});"
            "})()")
        first = twin(["Enter", "7", "Enter", "@"])[0]["visited"][-1]
        self.assertEqual(drawn["at"], first)
        self.assertEqual(drawn["way"], 1, "one node and no arrow before the first answer")
        section = {p["node"] for p in conclusion_paths() if p["node"].startswith(first[:2])}
        self.assertGreaterEqual(drawn["listed"], len(section) - 1)
        self.driver.save_screenshot(os.path.join(ARGS.artefacts, "map.png"))
        # The wheel and the zoom buttons change what the map shows; the drag moves it.
        box = lambda: self.driver.execute_script(
            "return document.querySelector('#map-view svg').getAttribute('viewBox')")
        seen = [box()]
        self.driver.find_element(By.ID, "map-in").click()
        seen.append(box())
        view = self.driver.find_element(By.ID, "map-view")
        ActionChains(self.driver).scroll_from_origin(ScrollOrigin.from_element(view), 0, 200).perform()
        seen.append(box())
        ActionChains(self.driver).click_and_hold(view).move_by_offset(60, 40).release().perform()
        seen.append(box())
        self.assertEqual(len(set(seen)), len(seen), seen)
        self.driver.find_element(By.ID, "map-close").click()

    def check_font_covers(self, screens):
        from fontTools.ttLib import TTFont
        font = TTFont(os.path.join(ARGS.site, "font", "dejavu-sans-mono-cp866.woff2"))
        cmap = font.getBestCmap()
        shown = {ch for s in screens for row in s["text"] for ch in row}
        self.assertEqual({ch for ch in shown if ord(ch) not in cmap}, set())

    def test_single_file_from_the_file_system(self):
        single = pathlib.Path(ARGS.site, "glandiax.html").resolve()
        self.load(single.as_uri())
        first = {}
        for p in conclusion_paths():
            first.setdefault(p["node"][:2], p)
        keys = ["=", "Enter", "="]
        for p in first.values():
            keys += answer_keys(p["answers"]) + ["Enter", "="]
        self.walk_and_compare(keys)

    # --- keys, keypad, buttons -----------------------------------------------------------

    def test_keyboard_keys_as_the_terminal_takes_them(self):
        self.load(self.server.url + "index.html")
        screen_el = self.driver.find_element(By.ID, "screen")
        typed = [(Keys.ENTER, "Enter"), ("1", "1"), ("ж", "ж"), ("2", "2"),
                 (Keys.BACKSPACE, "Backspace"), ("3", "3"), (Keys.LEFT, "ArrowLeft"),
                 ("a", "a"), ("!", "!"), (Keys.ESCAPE, "Escape"), (Keys.F1, "F1"),
                 (Keys.F2, "F2"), (Keys.F3, "F3"), ("7", "7"), (Keys.ENTER, "Enter")]
        page = []
        for sent, _ in typed:
            ActionChains(self.driver).send_keys_to_element(screen_el, sent).perform()
            page.append(self.screen())
        names = []
        for _, name in typed:
            names += [name, "="]
        self.assert_same_screens(page, twin(names), names)
        # The page takes its own keys from the browser and leaves the browser's alone.
        prevented = self.driver.execute_script(
            "return arguments[0].map(([key, ctrl]) => {"
            "  const e = new KeyboardEvent('keydown', {key: key, ctrlKey: ctrl,"
            "                                          bubbles: true, cancelable: true});"
            "  document.getElementById('screen').dispatchEvent(e);"
            "  return e.defaultPrevented; })",
            [["F1", False], ["F2", False], ["F3", False], ["Enter", False],
             ["r", True], ["w", True], ["F5", False], ["F11", False], ["F12", False],
             ["Tab", False]])
        self.assertEqual(prevented, [True] * 4 + [False] * 6)

    def test_keypad_on_request(self):
        self.load(self.server.url + "index.html")
        self.assertFalse(self.driver.find_element(By.ID, "keypad").is_displayed())
        # A touch screen (pointer: coarse) shows it unasked.
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                    {"enabled": True, "maxTouchPoints": 1})
        try:
            self.load(self.server.url + "index.html")
            self.assertTrue(self.driver.find_element(By.ID, "keypad").is_displayed())
        finally:
            self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
        self.load(self.server.url + "index.html?keypad=1")
        pad = self.driver.find_element(By.ID, "keypad")
        self.assertTrue(pad.is_displayed())
        buttons = pad.find_elements(By.TAG_NAME, "button")
        self.assertEqual(sorted(b.get_attribute("data-key") for b in buttons),
                         sorted(list("0123456789.-") +
                                ["Backspace", "Enter", "Escape", "PageUp", "PageDown"]))
        for b in buttons:  # big enough for a finger
            self.assertGreaterEqual(min(b.size["width"], b.size["height"]), 44)
        names = ["Enter", "1", "-", ".", "Backspace", "Escape", "2", "Enter"]
        page = []
        for name in names:
            pad.find_element(By.CSS_SELECTOR, '[data-key="%s"]' % name).click()
            page.append(self.screen())
        expected = twin([x for n in names for x in (n, "=")])
        self.assert_same_screens(page, expected, names)

    def test_help_back_and_record_buttons_go_to_the_engine(self):
        self.load(self.server.url + "index.html")
        path = conclusion_paths()[0]["answers"]
        before = ["Enter"] + browsers.typed(path[:2])
        self.page_walk(before)
        page = []
        for key in ("F1", "F1", "F2", "F3", "F3"):
            self.driver.find_element(By.CSS_SELECTOR, '#controls [data-key="%s"]' % key).click()
            page.append(self.screen())
        names = before + [x for k in ("F1", "F1", "F2", "F3", "F3") for x in (k, "=")]
        self.assert_same_screens(page, twin(names), names)

    def test_record_download(self):
        self.load(self.server.url + "index.html")
        save = self.driver.find_element(By.ID, "save")
        paths = conclusion_paths()
        keys = ["Enter"] + browsers.typed(paths[0]["answers"])
        # then a consultation left under way, two answers into a longer walk: saved after
        # the one ended
        longer = next(p for p in reversed(paths) if len(p["answers"]) > 2)
        keys += ["Enter"] + browsers.typed(longer["answers"][:2])
        self.page_walk(keys)
        save.click()
        deadline = time.time() + 20
        files = []
        while time.time() < deadline and not files:
            files = [f for f in os.listdir(self.downloads) if f.endswith(".txt")]
            time.sleep(0.1)
        self.assertEqual(len(files), 1)
        saved = pathlib.Path(self.downloads, files[0]).read_text(encoding="utf-8")
        expected = twin(["run=0123456789abcdef"] + keys + ["#"])[0]
        # The page's own time and identity against the twin's: the rest byte for byte.
        stamp = re.compile(r"\d{4}-\d\d-\d\d \d\d:\d\d")
        ident = re.compile(r"\b[0-9a-f]{16}-(\d+)")
        self.assertIsNotNone(ident.search(saved), saved)
        same = lambda t: ident.sub(r"ID-\1", stamp.sub("T", t))
        self.assertEqual(same(saved), same(expected))
        self.assertIn(paths[0]["conclusion"], saved)

    def test_structured_copy_saved_as_the_native_log_has_it_and_valid(self):
        self.load(self.server.url + "index.html")
        paths = conclusion_paths()
        # the hypoglycaemic coma; back, other answers: the ketoacidotic, a correction; another
        keys = ["Enter", "7", "Enter", "2", "Enter", "F2", "1", "Enter", "1", "Enter", "Enter"]
        keys += browsers.typed(paths[0]["answers"])
        self.page_walk(keys)
        before = set(os.listdir(self.downloads))
        self.driver.find_element(By.ID, "save-fhir").click()
        deadline = time.time() + 20
        files = []
        while time.time() < deadline and not files:
            files = [f for f in set(os.listdir(self.downloads)) - before if f.endswith(".ndjson")]
            time.sleep(0.1)
        self.assertEqual(len(files), 1)
        saved_path = pathlib.Path(self.downloads, files[0])
        saved = saved_path.read_text(encoding="utf-8")
        self.assertIn("Сохранено в формате FHIR", self.driver.find_element(By.ID, "status").text)
        expected = twin(["run=0123456789abcdef"] + keys + ["$"])[0]
        # The page's own time and identity against the twin's: the rest byte for byte.
        ident = re.compile(r"\b[0-9a-f]{16}-(\d+)")
        stamp = re.compile(r"\d{4}-\d\d-\d\d(T\d\d:\d\d:\d\d[+-]\d\d:\d\d| \d\d:\d\d)")
        same = lambda t: ident.sub(r"ID-\1", stamp.sub("T", t))
        self.assertEqual(same(saved), same(expected))
        lines = saved.split("\n")[:-1]
        self.assertEqual([json.loads(l)["status"] for l in lines], ["completed", "amended", "completed"])
        if ARGS.fhir_tools:
            schema = os.path.join(ARGS.fhir_tools, "node_modules", "@asymmetrik",
                                  "fhir-json-schema-validator", "fhir.schema.json")
            here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fhir")
            for cmd in ([sys.executable, os.path.join(here, "validate.py"), "--schema", schema],
                        ["node", os.path.join(here, "validate.js"), ARGS.fhir_tools]):
                run = subprocess.run(cmd + [str(saved_path)], capture_output=True, text=True)
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)

    # --- sound, exit, layout ---------------------------------------------------------------

    def test_tones_follow_one_another_from_the_first_key(self):
        self.load(self.server.url + "index.html")
        # The title's finish beep came before any gesture: dropped, not played late.
        self.assertEqual(self.driver.execute_script("return glandiax.tones()"), [])
        screen_el = self.driver.find_element(By.ID, "screen")
        ActionChains(self.driver).send_keys_to_element(screen_el, Keys.ENTER).perform()
        # The sound wakes in a task of its own after that first key.
        deadline = time.time() + 5
        tones = []
        while not tones and time.time() < deadline:
            tones = self.driver.execute_script("return glandiax.tones()")
        self.assertEqual([(t["hz"], t["heard"]) for t in tones],
                         [(554, True), (831, True), (25000, False)])
        unit = 65536 / (1193182 * 32)
        for t, ticks in zip(tones, (10, 8, 18)):
            self.assertAlmostEqual(t["end"] - t["start"], round(ticks * 32) * unit, places=6)
        for a, b in zip(tones, tones[1:]):
            self.assertAlmostEqual(a["end"], b["start"], places=9)
        # The menu again, twice: the second chime starts where the first ends.
        self.page_walk(["9", "Enter"])
        more = self.driver.execute_script("return glandiax.tones()")[3:]
        self.assertEqual([t["hz"] for t in more], [554, 831, 25000])
        self.assertAlmostEqual(more[0]["start"], tones[-1]["end"], places=9)
        # Sound off: nothing more is scheduled.
        self.driver.find_element(By.ID, "sound").click()
        self.page_walk(["9", "Enter"])
        self.assertEqual(len(self.driver.execute_script("return glandiax.tones()")), 6)

    def test_real_keys_after_a_reload_schedule_only_their_own_tones(self):
        # Keys with tones (the title's finish beep, the menu's chime twice), then the same
        # real keys with and without a reload between: the reload replays those keys, their
        # tones with them, and the keys after it schedule what they schedule with no replay
        # before them. The first real key makes the audio; each key's tones are read once it
        # runs (what waited for it has then been scheduled or dropped).
        before = ["Enter", "9", "Enter"]
        typed = ["9", Keys.ENTER]  # at the menu: no tone, then the menu's chime again
        scheduled = {}
        for reloaded in (False, True):
            self.load(self.server.url + "index.html")
            self.page_walk(before)
            if reloaded:
                self.driver.refresh()
                self.driver.execute_async_script("window.glandiax.ready.then(arguments[0])")
                self.assertEqual(self.screen(), twin(before + ["="])[0], "the menu restored")
            screen_el = self.driver.find_element(By.ID, "screen")
            scheduled[reloaded] = []
            for key in typed:
                count = len(self.driver.execute_script("return glandiax.tones()"))
                ActionChains(self.driver).send_keys_to_element(screen_el, key).perform()
                self.assertTrue(self.until("glandiax.audio() === 'running'"), "the sound runs")
                tones = self.driver.execute_script("return glandiax.tones()")[count:]
                scheduled[reloaded].append([t["hz"] for t in tones])
        self.assertTrue(scheduled[False][-1], "the keys schedule tones of their own")
        self.assertEqual(scheduled[True], scheduled[False])

    def test_exit_shows_the_cleared_screen_and_starts_again(self):
        self.load(self.server.url + "index.html")
        again = self.driver.find_element(By.ID, "again")
        self.assertFalse(again.is_displayed())
        keys = ["Enter", "8", "Enter", "="]
        self.walk_and_compare(keys)
        shown = self.screen()
        self.assertEqual(set("".join(shown["text"])), {" "})
        self.assertEqual({c for row in shown["bg"] for c in row}, {1})
        self.assertTrue(again.is_displayed())
        self.page_walk(["Enter", "1"])  # keys after the end change nothing
        self.assertEqual(self.screen(), shown)
        self.driver.find_element(By.ID, "restart").click()
        self.assertFalse(again.is_displayed())
        self.assertEqual(self.screen(), twin(["="])[0])

    def test_grid_fits_the_window_in_whole_device_pixel_rows(self):
        self.load(self.server.url + "index.html")
        for width, height, scale in ((1280, 900, 1), (1000, 700, 1.5), (640, 480, 2),
                                     (1920, 500, 1.25)):
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": scale, "mobile": False})
            time.sleep(0.2)
            box = self.driver.execute_script(
                "const rows = [...document.querySelectorAll('#rows .row')]"
                "  .map(r => r.getBoundingClientRect());"
                "const s = document.getElementById('screen').getBoundingClientRect();"
                "const c = document.getElementById('controls').getBoundingClientRect();"
                "const span = document.querySelector('#rows .row span');"
                "return {rows: rows.map(r => [r.top, r.height]), screen: [s.left, s.top,"
                "  s.width, s.height], controls: c.bottom, dpr: devicePixelRatio,"
                "  w: innerWidth, h: innerHeight, cell: span.getBoundingClientRect().width /"
                "  span.textContent.length, bg: getComputedStyle(span).backgroundColor}")
            dpr, rows = box["dpr"], box["rows"]
            device = [round(h * dpr, 3) for _, h in rows]
            self.assertEqual(len(set(device)), 1, "rows of one height")
            self.assertEqual(device[0], int(device[0]), "a whole number of device pixels")
            for (a, h), (b, _) in zip(rows, rows[1:]):
                self.assertAlmostEqual(a + h, b, places=3)
            self.assertLessEqual(box["controls"], box["h"] + 0.5)
            self.assertLessEqual(box["cell"] * 80, box["w"] + 0.5)
            # The largest that fits: the next higher row that is whole in layout units
            # (1/64 CSS pixel) and device pixels alike would not.
            others = box["controls"] - box["screen"][3]
            r = device[0] + 1
            while abs(r / dpr * 64 - round(r / dpr * 64)) > 1e-6:
                r += 1
            self.assertTrue(25 * r / dpr + others > box["h"] or
                            80 * 1233 / 2048 * r / 1.2 / dpr > box["w"], box)
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        # The title is light grey on black; the cursor, once shown, sits in its cell's foot.
        self.page_walk(["Enter"])
        cur = self.driver.execute_script(
            "const c = document.getElementById('cursor').getBoundingClientRect();"
            "const g = glandiax.screen().cursor;"
            "const row = document.querySelectorAll('#rows .row')[g.row - 1].getBoundingClientRect();"
            "return {top: c.top, bottom: c.bottom, rowTop: row.top, rowBottom: row.bottom,"
            " colour: getComputedStyle(document.getElementById('cursor')).backgroundColor,"
            " anim: getComputedStyle(document.getElementById('cursor')).animationName}")
        self.assertGreater(cur["top"], (cur["rowTop"] + cur["rowBottom"]) / 2)
        self.assertLessEqual(cur["bottom"], cur["rowBottom"] + 0.01)
        self.assertEqual(cur["colour"], "rgb(170, 170, 170)")  # the pen: light grey
        self.assertEqual(cur["anim"], "none")  # no CSS animation repainting for ever


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--artefacts", required=True)
    parser.add_argument("--fhir-tools", default="")
    parser.add_argument("--map", required=True)  # glandiax-map, whose --trace the map matches
    ARGS, argv = browsers.arguments(parser)
    unittest.main(argv=argv, verbosity=2)


if __name__ == "__main__":
    main()
