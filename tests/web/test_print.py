#!/usr/bin/env python3
"""The printed record: what Chromium prints of the page (Page.printToPDF, as its own menu
would, with the options last set in the page's print dialog) for a patient with two
consultations, read back with pdftotext, on A4, A5 and Letter; and the short copy read back
from the clipboard."""
import base64
import pathlib
import re
import subprocess
import tempfile
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import browsers

ARGS = None
# Each paper's size in points, as pdfinfo reads it. Chromium sizes a page in whole device
# pixels, so a page may be off by up to a point (A5 comes out 420 x 594.96).
PAPERS = {"A4": (595.28, 841.89), "A5": (419.53, 595.28), "Letter": (612.0, 792.0)}
PROGRAM = "Заключение программы (справочно)"
# The lines left to be filled in by hand: once a sheet, and once a consultation.
SHEET_LINES = ("Медицинская организация", "Пациент", "Дата рождения", "№ медицинской карты",
               "Врач", "Специальность врача", "Подпись", "Дата")
CONSULTATION_LINES = ("Диагноз врача", "Код по МКБ-10")
# What the record's text writes (docs/RECORD.md).
HEADING = "GLANDIAX: консультация"
FINAL = "Окончательное заключение:"
LEFT = "Заключение показано; консультация оставлена без окончательного заключения."


def words(text):
    return " ".join(text.split())


def filled_in(label, flat):
    """How often `label` (with any words of its own in parentheses) heads a line to fill in."""
    return len(re.findall(r"(?<!\S)%s(?: \([^)]*\))?: _{8,}" % re.escape(label), flat))


typed = browsers.typed


def consultations(record):
    """The record's text, one list of lines a consultation."""
    return [r.strip("\n").splitlines() for r in record.split("\n\n") if r.strip()]


def final_rows(lines):
    """The rows of a consultation's final conclusion, as the record has them."""
    at = lines.index(FINAL) + 1
    rows = []
    while at < len(lines) and lines[at].startswith("   "):
        rows.append(lines[at])
        at += 1
    return rows


class Printed(browsers.BrowserCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.paths = browsers.conclusion_paths(ARGS.twin)
        # The longest walk and one of another section: long questions and many lines.
        first = max(cls.paths, key=lambda p: len(p["answers"]))
        second = max((p for p in cls.paths if p["node"][:2] != first["node"][:2]),
                     key=lambda p: len(p["answers"]))
        keys = ["Enter"]
        for p in (first, second):
            keys += typed(p["answers"]) + ["Enter"]
        cls.walks = (first, second)
        cls.keys_typed = keys

    def setUp(self):
        self.driver.execute_script("try { sessionStorage.clear() } catch (e) {}")
        self.load(self.server.url + "index.html")
        self.keys(self.keys_typed)
        self.record_text = self.record()

    def choose(self, paper, each=False):
        """The print's options as a doctor sets them: the button, the paper, the box for one
        consultation a sheet, then Esc. (Headless Chromium's own print never ends, and no
        PDF can be made after it, so the sheet is printed as the browser's menu prints it.)"""
        self.driver.find_element(By.ID, "print").click()
        dialog = self.driver.find_element(By.ID, "print-options")
        self.assertTrue(dialog.is_displayed())
        dialog.find_element(By.CSS_SELECTOR, 'input[value="%s"]' % paper).click()
        box = dialog.find_element(By.ID, "print-each")
        if box.is_selected() != each:
            box.click()
        ActionChains(self.driver).send_keys(Keys.ESCAPE).perform()
        self.assertFalse(dialog.is_displayed())

    def pdf(self, paper, each=False, chosen=False):
        """The sheet on `paper` as Chromium prints it at the page's own size: its text a page,
        and the page's size in points (`chosen`: the options already set, as they stand)."""
        if not chosen:
            self.choose(paper, each)
        data = self.driver.execute_cdp_cmd("Page.printToPDF", {
            "preferCSSPageSize": True, "printBackground": True})["data"]
        name = "record-%s%s.pdf" % (paper, "-each" if each else "")
        with tempfile.TemporaryDirectory(prefix="glx-print-") as folder:
            path = pathlib.Path(folder, name)
            path.write_bytes(base64.b64decode(data))
            # -layout: lines as printed, no word joined across a line end by its hyphen.
            text = subprocess.run(["pdftotext", "-layout", "-enc", "UTF-8", str(path), "-"],
                                  capture_output=True, text=True, check=True).stdout
            info = subprocess.run(["pdfinfo", str(path)], capture_output=True, text=True,
                                  check=True).stdout
            pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
            size = re.search(r"^Page size:\s+([\d.]+) x ([\d.]+) pts", info, re.M)
            if ARGS.artefacts:
                pathlib.Path(ARGS.artefacts).mkdir(parents=True, exist_ok=True)
                pathlib.Path(ARGS.artefacts, name).write_bytes(path.read_bytes())
        texts = text.split("\f")[:pages]
        self.assertEqual(len(texts), pages)
        return texts, (float(size.group(1)), float(size.group(2)))

    def page_controls(self):
        """The texts of the page's own buttons and of the print dialog's choices."""
        return self.driver.execute_script(
            "return [...document.querySelectorAll('#controls button, #again button,"
            " #unsaved button, #print-options button, #print-options label,"
            " #print-options legend, #print-options-title')].map(b => b.textContent.trim())")

    def test_the_sheet_holds_every_line_of_the_record_and_nothing_of_the_page(self):
        self.assertEqual(self.record_text.count(HEADING), 2)
        for p in self.walks:
            self.assertIn(p["conclusion"], self.record_text)
        records = consultations(self.record_text)
        version = next(l for l in records[0] if l.startswith("Версия: "))
        controls = [b for b in self.page_controls() if b and b not in self.record_text]
        name = self.driver.execute_script("return document.title")  # the program's name
        for paper, (width, height) in PAPERS.items():
            pages, size = self.pdf(paper)
            self.assertAlmostEqual(size[0], width, delta=1, msg=paper)
            self.assertAlmostEqual(size[1], height, delta=1, msg=paper)
            flat = words(" ".join(pages))
            # Every line of the record, its characters in order: wrapped (also after a
            # hyphen), never cut.
            squeezed = "".join(flat.split())
            for line in self.record_text.splitlines():
                self.assertIn("".join(line.split()), squeezed, paper)
            self.assertIn(name, flat)
            self.assertRegex(flat, r"Напечатано: \d\d\.\d\d\.\d{4} \d\d:\d\d")
            for label in SHEET_LINES:
                self.assertEqual(filled_in(label, flat), 1, (paper, label))
            for label in CONSULTATION_LINES:
                self.assertEqual(filled_in(label, flat), 2, (paper, label))
            # Each consultation's conclusion under the program's heading, then the doctor's
            # diagnosis (two lines) and its code, which the program leaves blank.
            program = "%s %s" % (PROGRAM, FINAL)
            self.assertEqual(flat.count(program), 2, paper)
            for lines in records:
                conclusion = words(program + " " + " ".join(final_rows(lines)))
                self.assertRegex(flat, re.escape(conclusion) +
                                 r" Диагноз врача: _{8,} _{8,} Код по МКБ-10: _{8,} ", paper)
            # The version line: in each record and once more at the sheet's foot, below the
            # doctor's lines.
            self.assertEqual(flat.count(version), 3, paper)
            self.assertRegex(flat, r"Дата: _{8,} " + re.escape(version), paper)
            self.assertGreater(len(pages), 1, "two long consultations take more than a page")
            for n in range(1, len(pages) + 1):
                self.assertIn("Страница %d из %d" % (n, len(pages)), words(pages[n - 1]), paper)
            self.assertEqual([b for b in controls if b in flat], [], paper)

    def test_one_consultation_a_sheet_starts_each_on_a_sheet_of_its_own(self):
        ids = re.findall(r"^Запись: (\S+)$", self.record_text, re.M)
        self.assertEqual(len(ids), 2)
        for paper in ("A5", "A4"):
            pages, _ = self.pdf(paper, each=True)
            head = self.driver.execute_script("return document.querySelector('#sheet h1').textContent")
            flat = words(" ".join(pages))
            # two whole sheets: each with the patient's lines, the doctor's and the version
            for label in SHEET_LINES:
                self.assertEqual(filled_in(label, flat), 2, (paper, label))
            second = [n for n, page in enumerate(pages) if "Запись: " + ids[1] in page]
            self.assertEqual(len(second), 1, paper)
            page = words(pages[second[0]])
            # the second sheet's first page holds nothing of the first consultation's sheet
            self.assertTrue(page.startswith(head), (paper, page[:200]))
            self.assertNotIn("Диагноз врача", page.split("Запись: " + ids[1])[0], paper)
            self.assertIn("Специальность врача", words(pages[second[0] - 1]), paper)
        pages, _ = self.pdf("A4", each=False)
        self.assertEqual(filled_in("Медицинская организация", words(" ".join(pages))), 1)

    def test_printed_black_on_white_and_no_line_wider_than_the_page(self):
        for paper in ("A4", "A5"):
            self.pdf(paper)  # the sheet, as the browser's print builds it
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
            self.assertEqual(look["lines"], sum(len(r) for r in consultations(self.record_text)))
            self.assertEqual(look["colours"], ["rgb(0, 0, 0)"])
            self.assertEqual(look["background"], "rgb(255, 255, 255)")
            self.assertEqual(look["wide"], [], paper)
            self.assertEqual(look["shown"], ["sheet"])

    def sheet(self):
        return self.driver.execute_script("return document.getElementById('sheet').textContent")

    def test_the_print_button_prints_the_sheet_and_is_never_taken_as_kept(self):
        dialog = self.driver.find_element(By.ID, "unsaved")
        options = self.driver.find_element(By.ID, "print-options")
        kept = dialog.find_element(By.CSS_SELECTOR, '[data-choice="kept"]')
        printed = options.find_element(By.CSS_SELECTOR, '[data-choice="print"]')
        # The print's options first; what they say is what prints.
        self.driver.find_element(By.ID, "print").click()
        self.assertTrue(options.is_displayed())
        options.find_element(By.CSS_SELECTOR, 'input[value="A5"]').click()
        options.find_element(By.ID, "print-each").click()
        printed.click()
        self.assertFalse(options.is_displayed())
        self.assertTrue(self.until("document.getElementById('sheet')"), "the sheet is built")
        for line in self.record_text.splitlines():
            self.assertIn(line.strip(), self.sheet())
        self.assertEqual(self.driver.execute_script(
            "const s = document.getElementById('sheet');"
            "return [s.dataset.paper, s.querySelectorAll('.leaf').length]"), ["A5", 2])
        # A browser tells no print made from one cancelled: the new patient still asks.
        self.driver.find_element(By.ID, "new-patient").click()
        self.assertTrue(dialog.is_displayed())
        self.assertFalse(kept.is_displayed())
        # "Печать" at the question asks the options, and cancelled there brings the question
        # back as it was: nothing was printed.
        record = self.record()
        dialog.find_element(By.CSS_SELECTOR, '[data-choice="print"]').click()
        self.assertTrue(options.is_displayed())
        options.find_element(By.CSS_SELECTOR, '[data-choice="cancel"]').click()
        self.assertTrue(dialog.is_displayed())
        self.assertFalse(kept.is_displayed())
        # Printed, this patient's record prints; once the browser's print dialog has closed
        # (headless Chromium prints at once and sends no end of printing: the event a
        # browser sends on Print and on Cancel alike) the question comes back, and the
        # record goes only when the doctor says it is kept.
        dialog.find_element(By.CSS_SELECTOR, '[data-choice="print"]').click()
        printed.click()
        for line in record.splitlines():
            self.assertIn(line.strip(), self.sheet())
        self.driver.execute_script("window.dispatchEvent(new Event('afterprint'))")
        self.assertEqual(self.record(), record, "a print cancelled keeps the record")
        self.assertTrue(kept.is_displayed())
        dialog.find_element(By.CSS_SELECTOR, '[data-choice="cancel"]').click()
        self.assertEqual(self.record(), record)
        self.driver.find_element(By.ID, "new-patient").click()
        dialog.find_element(By.CSS_SELECTOR, '[data-choice="print"]').click()
        printed.click()
        self.driver.execute_script("window.dispatchEvent(new Event('afterprint'))")
        kept.click()
        self.assertEqual(self.record(), "")

    def test_the_map_prints_after_the_sheet_when_asked(self):
        plain_text, plain = self.pdf("A4")
        self.driver.find_element(By.ID, "map-open").click()
        self.assertTrue(self.until("document.querySelector('#map-view svg')"), "the map is drawn")
        title = self.driver.find_element(By.ID, "map-title").text
        # The browser's print dialog is not one headless Chromium can answer (a print it
        # opens keeps the page busy): its opening is counted, and printToPDF prints as the
        # dialog would.
        self.driver.execute_script("window.printed = 0; window.print = () => { window.printed++; }")
        self.driver.find_element(By.ID, "map-print").click()
        # the print's options first, as for the sheet alone
        self.driver.find_element(By.CSS_SELECTOR, '#print-options [data-choice="print"]').click()
        # the dialog's close, which prints, is a task of its own after the click
        self.assertEqual(self.until("window.printed"), 1)
        texts, _ = self.pdf("A4", chosen=True)
        self.assertGreater(len(texts), len(plain_text))
        text = "\f".join(texts)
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
        self.assertEqual(len(self.pdf("A4")[0]), len(plain_text))

    # --- the short copy -------------------------------------------------------------------

    def leave_after_a_conclusion(self):
        """A third consultation, left for the menu (answer 3) at the question after a
        conclusion shown: the first walk whose conclusion asks on and lets 3 leave."""
        for p in self.paths:
            self.keys(typed(p["answers"]))
            last = consultations(self.record())[-1]
            if "Заключение:" in last and last[-1] == "Консультация не завершена.":
                self.keys(["3", "Enter"])
                if consultations(self.record())[-1][-1] == LEFT:
                    return p
            self.setUp()
        self.fail("no walk leaves a consultation after a conclusion")

    def test_the_short_copy_gives_each_consultation_in_a_few_plain_lines(self):
        self.driver.execute_cdp_cmd("Browser.grantPermissions", {
            "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"],
            "origin": self.server.url.rstrip("/")})
        left = self.leave_after_a_conclusion()
        records = consultations(self.record())
        self.assertEqual(len(records), 3)
        self.driver.find_element(By.ID, "copy-brief").click()
        deadline = time.time() + 5
        status = self.driver.find_element(By.ID, "status")
        while "Скопировано" not in status.text and time.time() < deadline:
            time.sleep(0.05)
        self.assertIn("Скопировано кратко: 3 консультации", status.text)
        copied = self.driver.execute_async_script(
            "navigator.clipboard.readText().then(arguments[0], e => arguments[0]('' + e))")
        blocks = [b.split("\n") for b in copied.rstrip("\n").split("\n\n")]
        self.assertEqual(len(blocks), 3, copied)
        for lines, block, walk in zip(records, blocks, (*self.walks, left)):
            # its date and time, its section; its version last
            self.assertEqual(block[0], lines[0])
            self.assertEqual(block[1], next(l for l in lines if l.startswith("Раздел: ")))
            self.assertEqual(block[-1], next(l for l in lines if l.startswith("Версия: ")))
            if walk is left:
                self.assertEqual(block[2:-1], [LEFT], copied)
            else:
                # the final conclusion, every row of it with what it names to be examined
                self.assertEqual(block[2:-1], [PROGRAM + ":"] + [words(r) for r in final_rows(lines)])
                self.assertIn(words(walk["conclusion"]), block)
            for line in block:  # plain lines: no padding, no question, no answer
                self.assertEqual(line, words(line), copied)
                self.assertNotRegex(line, r"^\d+\. |^Ответ: ")
        # Only the full record counts as kept: the new patient still asks.
        self.driver.find_element(By.ID, "new-patient").click()
        self.assertTrue(self.driver.find_element(By.ID, "unsaved").is_displayed())


if __name__ == "__main__":
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("--artefacts")
    ARGS, argv = browsers.arguments(parser)
    unittest.main(argv=argv, verbosity=2)
