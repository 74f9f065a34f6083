#!/usr/bin/env python3
"""The printed record: what Chromium prints of the page (Page.printToPDF, as its own menu
would) for a patient with two consultations, read back with pdftotext, on A4 and Letter."""
import base64
import json
import pathlib
import re
import subprocess
import sys
import tempfile
import time
import unittest

from selenium.webdriver.common.by import By

import browser

ARGS = None
PAPERS = {"A4": (8.27, 11.69), "Letter": (8.5, 11.0)}


def words(text):
    return " ".join(text.split())


class Printed(browser.BrowserCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        paths = json.loads(subprocess.run([ARGS.twin, "--paths"], capture_output=True,
                                          text=True, check=True).stdout)
        # The longest walk and one of another section: long questions and many lines.
        first = max(paths, key=lambda p: len(p["answers"]))
        second = max((p for p in paths if p["node"][:2] != first["node"][:2]),
                     key=lambda p: len(p["answers"]))
        keys = ["Enter"]
        for p in (first, second):
            for a in p["answers"]:
                keys += list(a) + ["Enter"]
            keys.append("Enter")
        cls.walks = (first, second)
        cls.keys_typed = keys

    def setUp(self):
        self.driver.execute_script("try { sessionStorage.clear() } catch (e) {}")
        self.load(self.server.url + "index.html")
        self.keys(self.keys_typed)
        self.record_text = self.record()

    def pdf(self, paper):
        width, height = PAPERS[paper]
        data = self.driver.execute_cdp_cmd("Page.printToPDF", {
            "paperWidth": width, "paperHeight": height, "printBackground": True})["data"]
        with tempfile.TemporaryDirectory(prefix="glx-print-") as folder:
            path = pathlib.Path(folder, paper + ".pdf")
            path.write_bytes(base64.b64decode(data))
            # -layout: lines as printed, no word joined across a line end by its hyphen.
            text = subprocess.run(["pdftotext", "-layout", "-enc", "UTF-8", str(path), "-"],
                                  capture_output=True, text=True, check=True).stdout
            info = subprocess.run(["pdfinfo", str(path)], capture_output=True, text=True,
                                  check=True).stdout
            pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
            if ARGS.artefacts:
                pathlib.Path(ARGS.artefacts).mkdir(parents=True, exist_ok=True)
                pathlib.Path(ARGS.artefacts, "record-%s.pdf" % paper).write_bytes(path.read_bytes())
        return text, pages

    def test_the_sheet_holds_every_line_of_the_record_and_nothing_of_the_page(self):
        self.assertEqual(self.record_text.count("GLANDIAX: консультация"), 2)
        for p in self.walks:
            self.assertIn(p["conclusion"], self.record_text)
        buttons = self.driver.execute_script(
            "return [...document.querySelectorAll('#controls button, #again button,"
            " #unsaved button')].map(b => b.textContent.trim())")
        version = self.driver.execute_script("return document.title")  # the program's name
        for paper in PAPERS:
            text, pages = self.pdf(paper)
            flat = words(text)
            # Every line of the record, its words in order: wrapped, never cut.
            for line in self.record_text.splitlines():
                if line.strip():
                    self.assertIn(words(line), flat, paper)
            self.assertIn(version, flat)
            self.assertRegex(flat, r"Напечатано: \d\d\.\d\d\.\d{4} \d\d:\d\d")
            for label in ("Пациент", "Дата рождения", "Врач", "Подпись"):
                self.assertRegex(flat, label + r"[^_]*: ____", paper)
            self.assertGreater(pages, 1, "two long consultations take more than a page")
            for n in range(1, pages + 1):
                self.assertIn("Страница %d из %d" % (n, pages), flat, paper)
            shown = [b for b in buttons if b and b not in self.record_text]
            self.assertEqual([b for b in shown if b in flat], [], paper)

    def test_printed_black_on_white_and_no_line_wider_than_the_page(self):
        self.pdf("A4")  # the sheet, as the browser's print builds it
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
        try:
            look = self.driver.execute_script(
                "const lines = [...document.querySelectorAll('#sheet .line')];"
                "const colours = new Set([...document.querySelectorAll('#sheet, #sheet *')]"
                "  .map(e => getComputedStyle(e).color));"
                "return {lines: lines.length, colours: [...colours],"
                "  background: getComputedStyle(document.body).backgroundColor,"
                "  wide: lines.filter(l => l.scrollWidth > l.clientWidth + 1).map(l => l.textContent),"
                "  shown: [...document.body.children].filter(e => getComputedStyle(e).display !== 'none')"
                "    .map(e => e.id)}")
        finally:
            self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})
        # every line of every record, without the blank lines that part the records
        records = [r for r in self.record_text.split("\n\n") if r.strip()]
        self.assertEqual(look["lines"], sum(len(r.strip("\n").splitlines()) for r in records))
        self.assertEqual(look["colours"], ["rgb(0, 0, 0)"])
        self.assertEqual(look["background"], "rgb(255, 255, 255)")
        self.assertEqual(look["wide"], [])
        self.assertEqual(look["shown"], ["sheet"])

    def sheet(self):
        return self.driver.execute_script("return document.getElementById('sheet').textContent")

    def test_the_print_button_prints_the_sheet_and_is_never_taken_as_kept(self):
        dialog = self.driver.find_element(By.ID, "unsaved")
        kept = dialog.find_element(By.CSS_SELECTOR, '[data-choice="kept"]')
        self.driver.find_element(By.ID, "print").click()
        for line in self.record_text.splitlines():
            self.assertIn(line.strip(), self.sheet())
        # A browser tells no print made from one cancelled: the new patient still asks.
        self.driver.find_element(By.ID, "new-patient").click()
        self.assertTrue(dialog.is_displayed())
        self.assertFalse(kept.is_displayed())
        # "Печать" at the question prints this patient's record; once the browser's print
        # dialog has closed (headless Chromium prints at once and sends no end of printing:
        # the event a browser sends on Print and on Cancel alike) the question comes back,
        # and the record goes only when the doctor says it is kept.
        record = self.record()
        dialog.find_element(By.CSS_SELECTOR, '[data-choice="print"]').click()
        for line in record.splitlines():
            self.assertIn(line.strip(), self.sheet())
        self.driver.execute_script("window.dispatchEvent(new Event('afterprint'))")
        self.assertEqual(self.record(), record, "a print cancelled keeps the record")
        self.assertTrue(kept.is_displayed())
        dialog.find_element(By.CSS_SELECTOR, '[data-choice="cancel"]').click()
        self.assertEqual(self.record(), record)
        self.driver.find_element(By.ID, "new-patient").click()
        dialog.find_element(By.CSS_SELECTOR, '[data-choice="print"]').click()
        self.driver.execute_script("window.dispatchEvent(new Event('afterprint'))")
        kept.click()
        self.assertEqual(self.record(), "")

    def test_the_map_prints_after_the_sheet_when_asked(self):
        plain_text, plain = self.pdf("A4")
        self.driver.find_element(By.ID, "map-open").click()
        self.driver.execute_async_script(
            "const done = arguments[0], t0 = Date.now(); (function wait() {"
            "  if (document.querySelector('#map-view svg') || Date.now() - t0 > 5000) done();"
            "  else setTimeout(wait, 20);"
            "})()")
        title = self.driver.find_element(By.ID, "map-title").text
        # The browser's print dialog is not one headless Chromium can answer (a print it
        # opens keeps the page busy): its opening is counted, and printToPDF prints as the
        # dialog would.
        self.driver.execute_script("window.printed = 0; window.print = () => { window.printed++; }")
        self.driver.find_element(By.ID, "map-print").click()
        self.assertEqual(self.driver.execute_script("return window.printed"), 1)
        text, pages = self.pdf("A4")
        self.assertGreater(pages, plain)
        sheet, _, after = text.partition(title)
        self.assertTrue(after, "the map's page is printed")
        self.assertIn("Подпись:", sheet)
        self.assertNotIn("Подпись:", after, "the map's page follows the whole sheet")
        self.assertNotIn("Двигайте", after, "no word of the screen's hint on paper")
        self.assertIn(self.walks[1]["node"], after, "the consultation's conclusion listed")
        for label in ("Печать со схемой", "Вся схема", "Закрыть"):
            self.assertNotIn(label, text)
        # Once the print dialog has closed, the sheet prints alone again.
        self.driver.execute_script("window.dispatchEvent(new Event('afterprint'))")
        self.assertEqual(self.pdf("A4")[1], plain)


if __name__ == "__main__":
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("--artefacts")
    ARGS, argv = browser.main(sys.argv)
    extra, argv = parser.parse_known_args(argv)
    ARGS.artefacts = extra.artefacts
    unittest.main(argv=argv, verbosity=2)
