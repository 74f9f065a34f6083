#!/usr/bin/env python3
"""The page as a tab a doctor works in: its consultations kept over a reload, the question
before leaving unsaved work, a new patient, copy and save with what they say, and the
buttons inside the window in every state. Headless Chromium over the served site."""
import json
import os
import pathlib
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import browsers

ARGS = None


def conclusion_paths():
    return browsers.conclusion_paths(ARGS.twin)


typed = browsers.typed


def walk_and_leave(path):
    """A conclusion walk's keys from the menu, and the keys that end its consultation: Enter
    at the finish step, or the question's own way back to the menu where the conclusion asks
    on (the native twin says which, and how many answers the question takes)."""
    options = browsers.twin(ARGS.twin, ["Enter"] + typed(path["answers"]) + ["@"])[-1]["options"]
    return typed(path["answers"]) + (typed([str(options)]) if options else ["Enter"])


class RecordKeeping(browsers.BrowserCase):
    network_log = True  # the dialogs a page opens, read from the page's events

    def setUp(self):
        self.load(self.server.url + "index.html")
        self.driver.execute_script("sessionStorage.clear()")
        self.load(self.server.url + "index.html")
        paths = conclusion_paths()
        # Two consultations to a conclusion, then one under way, from three sections; the
        # first answer of each is the menu's.
        sections = {}
        for p in paths:
            if len(p["answers"]) >= 4:
                sections.setdefault(p["node"][:2], p)
        self.first, self.second, self.current = list(sections.values())[:3]

    def two_ended_one_under_way(self):
        keys = ["Enter"] + typed(self.first["answers"]) + ["Enter"]
        keys += typed(self.second["answers"]) + ["Enter"]
        keys += typed(self.current["answers"][:3]) + ["1"]  # an answer half typed
        return keys

    def by_gesture(self, keys):
        """Keys as the keyboard sends them: the page counts as touched."""
        names = {"Enter": Keys.ENTER, "F3": Keys.F3}
        ActionChains(self.driver).send_keys_to_element(
            self.driver.find_element(By.ID, "screen"), *[names.get(k, k) for k in keys]).perform()

    def dialogs_on_leaving(self):
        """Leaves the page (a reload) and returns the types of the dialogs it opened."""
        self.driver.get_log("performance")
        self.driver.refresh()
        self.driver.execute_async_script("window.glandiax.ready.then(arguments[0])")
        events = [json.loads(e["message"])["message"] for e in self.driver.get_log("performance")]
        return [e["params"]["type"] for e in events if e["method"] == "Page.javascriptDialogOpening"]

    def status(self):
        return self.driver.find_element(By.ID, "status").text

    def downloaded(self, name):
        path = pathlib.Path(self.downloads, name)
        deadline = time.time() + 20
        while not path.exists() and time.time() < deadline:
            time.sleep(0.1)
        return path.read_text(encoding="utf-8")

    # --- kept over a reload ------------------------------------------------------------

    def test_a_reload_restores_every_consultation_and_the_screen(self):
        # An old clock, so that a replay stamped with the time of the reload would show.
        self.driver.execute_script("Date.now = () => Date.UTC(2001, 1, 3, 4, 5, 6)")
        self.keys(self.two_ended_one_under_way())
        self.keys(["F3"])  # the record overlay open over the question
        before = (self.screen(), self.record())
        self.assertEqual(before[1].count("GLANDIAX: консультация"), 3)
        self.assertIn("2001-02-03", before[1])
        self.driver.refresh()
        self.driver.execute_async_script("window.glandiax.ready.then(arguments[0])")
        self.assertEqual((self.screen(), self.record()), before)
        self.assertIn("3 консультации", self.status())
        # The program goes on from there as it would have.
        self.keys(["F3", "Enter"])
        self.assertEqual(self.record().count("Ответ:"), before[1].count("Ответ:") + 1)

    def test_the_single_file_from_the_disk_keeps_them_too(self):
        self.load(pathlib.Path(self.site, "glandiax.html").resolve().as_uri())
        self.keys(self.two_ended_one_under_way())
        before = (self.screen(), self.record())
        self.assertEqual(before[1].count("GLANDIAX: консультация"), 3)
        self.driver.refresh()
        self.driver.execute_async_script("window.glandiax.ready.then(arguments[0])")
        self.assertEqual((self.screen(), self.record()), before)
        self.driver.execute_script("sessionStorage.clear()")

    def test_the_program_started_again_is_kept_too(self):
        self.keys(["Enter"] + typed(self.first["answers"]) + ["Escape"])  # the program ends
        self.driver.find_element(By.ID, "restart").click()
        self.keys(["Enter"] + typed(self.second["answers"][:2]))
        before = (self.screen(), self.record())
        self.driver.refresh()
        self.driver.execute_async_script("window.glandiax.ready.then(arguments[0])")
        self.assertEqual((self.screen(), self.record()), before)
        self.assertFalse(self.driver.find_element(By.ID, "again").is_displayed())

    def reload(self):
        self.driver.refresh()
        self.driver.execute_async_script("window.glandiax.ready.then(arguments[0])")

    def test_a_store_of_another_build_gives_back_its_records_and_replays_nothing(self):
        title = self.screen()
        self.keys(self.two_ended_one_under_way())
        fhir, text = self.driver.execute_script("return [glandiax.fhir(), glandiax.record()]")
        self.driver.execute_script(
            "const m = JSON.parse(sessionStorage.getItem('glandiax.tab'));"
            "m.stamp = 'another build'; sessionStorage.setItem('glandiax.tab', JSON.stringify(m));")
        self.reload()
        self.assertEqual(self.driver.execute_script("return glandiax.fhir()"), fhir)
        after = self.record()
        self.assertEqual(after.count("GLANDIAX: консультация"), 2)
        self.assertTrue(text.startswith(after), "the ended records as they were written")
        self.assertEqual(self.screen(), title, "nothing replayed")
        self.assertIn("Консультация, начатая в прежней версии, не восстановлена", self.status())
        # and the next reload, by this build, keeps them as they are
        self.reload()
        self.assertEqual((self.record(), self.driver.execute_script("return glandiax.fhir()")),
                         (after, fhir))

    def test_the_records_of_a_tab_closed_for_good_are_let_go(self):
        # two other tabs' records in the database: one closed a minute ago, one a moment ago
        # (a reload under way); this tab's own, kept
        self.keys(["Enter"] + typed(self.first["answers"]) + ["Enter"])
        put = (
            "const [tab, closedAgo, done] = arguments;"
            "const req = indexedDB.open('glandiax');"
            "req.onsuccess = () => { const db = req.result;"
            "  const tx = db.transaction(['entries', 'closed'], 'readwrite');"
            "  tx.objectStore('entries').put({number: 1, revision: 0, id: tab + '-1',"
            "    seconds: Date.now() / 1000, offset: 0, text: 'T\\n', fhir: '{}\\n'}, [tab, 0]);"
            "  tx.objectStore('closed').put(Date.now() - closedAgo, tab);"
            "  tx.oncomplete = () => { db.close(); done(); }; };")
        self.driver.execute_async_script(put, "a" * 16, 60000)
        self.driver.execute_async_script(put, "b" * 16, 1000)
        tabs = (
            "const done = arguments[0]; const req = indexedDB.open('glandiax');"
            "req.onsuccess = () => { const db = req.result;"
            "  const all = db.transaction('entries').objectStore('entries').getAllKeys();"
            "  all.onsuccess = () => { db.close(); done([...new Set(all.result.map(k => k[0]))]); }; };")
        record = self.record()
        self.reload()
        deadline = time.monotonic() + 20
        while "a" * 16 in self.driver.execute_async_script(tabs) and time.monotonic() < deadline:
            time.sleep(0.2)
        left = self.driver.execute_async_script(tabs)
        self.assertNotIn("a" * 16, left, "closed a minute ago: gone")
        self.assertIn("b" * 16, left, "closed a moment ago: it may come back")
        own = self.driver.execute_script("return JSON.parse(sessionStorage.getItem('glandiax.tab')).tab")
        self.assertIn(own, left, "and this tab's own records are kept")
        self.assertEqual(self.record(), record)

    def test_a_store_of_any_shape_loads(self):
        self.keys(["Enter"] + typed(self.first["answers"]) + ["Enter"])
        good = self.driver.execute_script("return Object.assign({}, sessionStorage)")
        meta = json.loads(good["glandiax.tab"])
        for name, items in [
            ("not JSON", {"glandiax.tab": "{not json"}),
            ("a list", {"glandiax.tab": "[1, 2]"}),
            ("the keys of an older page", {"glandiax.tab": json.dumps({"keys": [[1, "Enter"]]})}),
            ("a field of the wrong type", {"glandiax.tab": json.dumps(dict(meta, chunks="1"))}),
            ("a chunk of keys not a list", {"glandiax.keys.0": '{"0": "Enter"}'}),
            ("a record of the wrong shape", {"glandiax.entry.0": json.dumps({"number": "one"})}),
        ]:
            with self.subTest(name):
                self.driver.execute_script(
                    "sessionStorage.clear(); indexedDB.deleteDatabase('glandiax');"
                    "for (const [k, v] of Object.entries(arguments[0])) sessionStorage.setItem(k, v);",
                    dict(good, **items))
                self.reload()  # glandiax.ready settles
                self.assertIn("не ", self.status())
                self.keys(["Enter"] + typed(self.second["answers"]))
                self.assertIn("GLANDIAX: консультация", self.record())

    def test_a_tab_opened_from_this_one_numbers_its_consultations_under_its_own_identity(self):
        self.keys(["Enter"] + typed(self.first["answers"]) + ["Enter"])
        first_run, record = self.driver.execute_script("return [glandiax.runId(), glandiax.record()]")
        opener = self.driver.current_window_handle
        self.driver.execute_script("window.open(location.href)")
        self.driver.switch_to.window([h for h in self.driver.window_handles if h != opener][0])
        try:
            self.driver.execute_async_script("(function wait(done) { window.glandiax ? "
                                             "glandiax.ready.then(done) : setTimeout(wait, 50, done); })(arguments[0])")
            run = self.driver.execute_script("return glandiax.runId()")
            self.assertNotEqual(run, first_run)
            self.assertEqual(self.record(), record, "the copied records keep their identities")
            self.keys(typed(self.first["answers"]))
            copy = self.record()
            self.assertIn(first_run + "-1", copy)
            self.assertIn(run + "-2", copy)
            self.assertNotIn(first_run + "-2", copy)
        finally:
            self.driver.close()
            self.driver.switch_to.window(opener)

    def test_a_day_of_consultations_comes_back_as_written(self):
        # every conclusion walk of every section, in turn, each consultation ended: at its
        # finish step, or left for the menu where its conclusion asks on
        walks = [walk_and_leave(p) for p in conclusion_paths()]
        keys = ["Enter"]
        for i in range(2000):
            keys += walks[(i * 7) % len(walks)]
        self.driver.set_script_timeout(600)  # a day's keys on a busy machine
        costs = self.driver.execute_script(
            "const out = [];"
            "for (const k of arguments[0]) { const t = performance.now();"
            "  if (!glandiax.key(k)) throw new Error('key refused: ' + k);"
            "  out.push(performance.now() - t); }"
            "return out;", keys)
        n = len(costs)
        print("\nper-key cost over a day of %d keys: keys 1-1000 %.3f ms, keys %d-%d %.3f ms"
              % (n, sum(costs[:1000]) / 1000, n - 999, n, sum(costs[-1000:]) / 1000))
        self.driver.find_element(By.ID, "save").click()
        text_name = next(w for w in self.status().split() if w.endswith(".txt"))
        self.driver.find_element(By.ID, "save-fhir").click()
        fhir_name = next(w for w in self.status().split() if w.endswith(".ndjson"))
        text, fhir = self.downloaded(text_name), self.downloaded(fhir_name)
        self.assertEqual(text.count("GLANDIAX: консультация"), 2000)
        # the records in the database: none waits in the tab's session storage any more
        self.driver.execute_async_script(
            "(function wait(done) { Object.keys(sessionStorage).some(k => k.startsWith('glandiax.entry.'))"
            " ? setTimeout(wait, 100, done) : done(); })(arguments[0])")
        self.reload()
        self.assertEqual((self.record(), self.driver.execute_script("return glandiax.fhir()")),
                         (text, fhir))
        self.assertEqual(self.dialogs_on_leaving(), [], "saved before, the same after")

    # --- leaving ------------------------------------------------------------------------

    def test_one_consultation_of_ten_thousand_answers(self):
        # Addison's disease's first question asks itself again at answer 2: one consultation
        # that goes on and on, then left for the menu and the page reloaded
        self.driver.set_script_timeout(600)
        self.keys(["Enter", "4", "Enter"] + ["2", "Enter"] * 10000)
        under_way = self.record()
        self.assertIn("\n10000. ", under_way)
        self.assertTrue(under_way.endswith("Консультация не завершена.\n"))
        self.keys(["3", "Enter"])
        ended = self.record()
        self.assertIn("\n10001. ", ended)
        self.assertIn("Заключение: без заключения\n", ended)
        self.reload()
        self.assertEqual(self.record(), ended)
        self.assertNotIn("ошибк", self.status())

    def test_leaving_asks_while_anything_is_unsaved(self):
        self.assertEqual(self.dialogs_on_leaving(), [], "nothing done yet")
        self.by_gesture(["Enter"] + typed(self.first["answers"][:2]))
        self.assertEqual(self.dialogs_on_leaving(), ["beforeunload"], "a consultation under way")
        self.by_gesture(typed(self.first["answers"][2:]))
        self.driver.find_element(By.ID, "save").click()
        self.assertEqual(self.dialogs_on_leaving(), ["beforeunload"], "the FHIR copy unsaved")
        self.driver.find_element(By.ID, "save-fhir").click()
        self.assertEqual(self.dialogs_on_leaving(), [], "saved")
        # Looking at the record changes nothing; a new answer does.
        self.by_gesture(["F3", "F3"])
        self.assertEqual(self.dialogs_on_leaving(), [], "only looked at")
        self.by_gesture(["Enter"] + typed(self.second["answers"][:2]))
        self.assertEqual(self.dialogs_on_leaving(), ["beforeunload"], "answered after the save")
        self.driver.find_element(By.ID, "copy").click()
        self.wait_for_status("Скопировано")
        self.assertEqual(self.dialogs_on_leaving(), [], "copied")

    # --- a new patient --------------------------------------------------------------------

    def test_a_new_patient_empties_the_record_and_the_tab(self):
        title = self.screen()
        self.by_gesture(self.two_ended_one_under_way())
        self.driver.find_element(By.ID, "new-patient").click()
        dialog = self.driver.find_element(By.ID, "unsaved")
        self.assertTrue(dialog.is_displayed(), "unsaved work: the doctor is asked first")
        shown = self.screen()
        ActionChains(self.driver).send_keys("2").perform()
        self.assertEqual(self.screen(), shown, "keys typed at the question stay there")
        # Cancel keeps everything.
        dialog.find_element(By.CSS_SELECTOR, '[data-choice="cancel"]').click()
        self.assertIn("GLANDIAX: консультация", self.record())
        # Saving first: the file holds this patient's record; a save is not taken as kept by
        # itself (the browser may have been told not to save it): the record goes only
        # when the doctor says it is kept.
        record = self.record()
        self.driver.find_element(By.ID, "new-patient").click()
        self.assertFalse(self.kept_button(dialog).is_displayed())
        self.driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "deny"})
        dialog.find_element(By.CSS_SELECTOR, '[data-choice="save"]').click()
        dialog.find_element(By.CSS_SELECTOR, '[data-choice="save-fhir"]').click()
        dialog.find_element(By.CSS_SELECTOR, '[data-choice="cancel"]').click()
        self.assertEqual(self.record(), record, "a save cancelled keeps the record")
        self.driver.execute_cdp_cmd("Page.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": self.downloads})
        self.driver.find_element(By.ID, "save").click()
        self.driver.find_element(By.ID, "save-fhir").click()
        run = self.driver.execute_script("return glandiax.runId()")
        self.driver.find_element(By.ID, "new-patient").click()  # saved: no question
        self.assertEqual((self.record(), self.screen()), ("", title))
        self.assertNotEqual(self.driver.execute_script("return glandiax.runId()"), run,
                            "a new patient's records share no identity with the last one's")
        self.assertNotIn("Ответ", self.driver.execute_script("return JSON.stringify(sessionStorage)"))
        self.driver.refresh()
        self.driver.execute_async_script("window.glandiax.ready.then(arguments[0])")
        self.assertEqual((self.record(), self.screen()), ("", title))
        saved = sorted(pathlib.Path(self.downloads).glob("*.txt"), key=os.path.getmtime)
        self.assertTrue(saved)
        self.assertEqual(saved[-1].read_text(encoding="utf-8"), record)
        # The next patient's record holds only its own consultation.
        self.by_gesture(["Enter"] + typed(self.second["answers"]))
        self.assertEqual(self.record().count("GLANDIAX: консультация"), 1)
        dialog = self.driver.find_element(By.ID, "unsaved")
        self.driver.find_element(By.ID, "new-patient").click()
        dialog.find_element(By.CSS_SELECTOR, '[data-choice="discard"]').click()
        self.assertEqual(self.record(), "")
        # Nothing unsaved: no question.
        self.driver.find_element(By.ID, "new-patient").click()
        self.assertFalse(dialog.is_displayed())
        self.assertEqual(self.screen(), title)

    def kept_button(self, dialog):
        return dialog.find_element(By.CSS_SELECTOR, '[data-choice="kept"]')

    # --- copy and save --------------------------------------------------------------------

    def wait_for_status(self, word):
        deadline = time.time() + 5
        while word not in self.status() and time.time() < deadline:
            time.sleep(0.05)
        self.assertIn(word, self.status())

    def test_copy_and_save_give_the_same_text_and_say_so(self):
        self.driver.execute_cdp_cmd("Browser.grantPermissions", {
            "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"],
            "origin": self.server.url.rstrip("/")})
        self.driver.find_element(By.ID, "save").click()
        self.assertIn("пуст", self.status())
        self.by_gesture(["Enter"] + typed(self.first["answers"]) + ["Enter"] +
                        typed(self.second["answers"][:2]))
        self.assertEqual(self.status(), "", "a status about the empty record goes once it fills")
        self.driver.find_element(By.ID, "copy").click()
        self.wait_for_status("Скопировано")
        self.assertIn("2 консультации", self.status())
        copied = self.driver.execute_async_script(
            "navigator.clipboard.readText().then(arguments[0], e => arguments[0]('' + e))")
        self.driver.find_element(By.ID, "save").click()
        said = self.status()
        self.assertIn("2 консультации", said)
        name = next(w for w in said.split() if w.startswith("glandiax-") and w.endswith(".txt"))
        self.assertEqual(copied, self.downloaded(name))
        self.assertEqual(copied, self.record())

    # --- the layout holds -----------------------------------------------------------------

    def test_every_button_stays_inside_the_window(self):
        # the next test meets the browser's own window again
        self.addCleanup(self.driver.execute_cdp_cmd, "Emulation.clearDeviceMetricsOverride", {})
        self.driver.execute_script("sessionStorage.clear()")
        for query in ("", "?keypad=1"):
            self.load(self.server.url + "index.html" + query)
            for width, height in ((1280, 900), (1000, 700), (800, 600)):
                self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                    "width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
                # the page fits itself to the new size (and may fold its toolbar) first
                self.driver.execute_async_script(
                    "requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")
                for state in ("title", "status", "ended"):
                    if state == "status":
                        # with the keypad beside it, 800 px leave the grid too narrow: the
                        # toolbar folds into its menu
                        menu = self.driver.find_element(By.ID, "menu")
                        if menu.is_displayed():
                            menu.click()
                        self.driver.find_element(By.ID, "save").click()  # "пуст": a status line
                    if state == "ended":
                        self.keys(["Escape"])
                    self.driver.execute_async_script(
                        "requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")
                    outside = self.driver.execute_script(
                        "return [...document.querySelectorAll('button')]"
                        "  .filter(b => b.offsetParent !== null)"
                        "  .map(b => [b.textContent, b.getBoundingClientRect()])"
                        "  .filter(([t, r]) => r.bottom > innerHeight + 0.5 || r.right > innerWidth + 0.5"
                        "                      || r.top < 0 || r.left < 0)"
                        "  .map(([t]) => t)")
                    self.assertEqual(outside, [], (query, width, height, state))
                self.driver.find_element(By.ID, "restart").click()
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


if __name__ == "__main__":
    ARGS, argv = browsers.arguments()
    unittest.main(argv=argv, verbosity=2)
