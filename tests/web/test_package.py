#!/usr/bin/env python3
"""The Debian package as a desktop installs it: built by CPack from the build folder, clean
under lintian, both desktop entries valid, their icon in the package, and the page the
browser entry opens present at its path and working there (opened in headless Chromium from
the unpacked package)."""
import argparse
import configparser
import pathlib
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

import browser

ARGS = None


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = pathlib.Path(tempfile.mkdtemp(prefix="glx-package-"))
        subprocess.run([ARGS.cpack, "-G", "DEB", "--config",
                        str(pathlib.Path(ARGS.build, "CPackConfig.cmake")), "-B", str(cls.work)],
                       check=True, capture_output=True)
        cls.deb = next(cls.work.glob("*.deb"))
        cls.root = cls.work / "root"
        subprocess.run(["dpkg-deb", "-x", str(cls.deb), str(cls.root)], check=True)
        cls.entries = sorted((cls.root / "usr/share/applications").glob("*.desktop"))
        cls.by_name = {cls.entry(p)["Name"]: p for p in cls.entries}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    @staticmethod
    def entry(path):
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(path, encoding="utf-8")
        return parser["Desktop Entry"]

    def test_lintian_finds_nothing(self):
        run = subprocess.run(["lintian", "--info", str(self.deb)], capture_output=True, text=True)
        self.assertEqual((run.returncode, run.stdout), (0, ""))

    def test_two_valid_entries_the_terminal_program_and_the_page(self):
        by_name = self.by_name
        self.assertEqual(sorted(by_name), ["GLANDIAX", "GLANDIAX в браузере"])
        for path in self.entries:
            run = subprocess.run(["desktop-file-validate", str(path)], capture_output=True, text=True)
            self.assertEqual((run.returncode, run.stdout + run.stderr), (0, ""), path.name)
            icon = self.entry(path)["Icon"]
            self.assertTrue(list((self.root / "usr/share/icons/hicolor").glob("*/apps/%s.*" % icon)),
                            path.name)
        terminal = self.entry(by_name["GLANDIAX"])
        self.assertEqual((terminal["Terminal"], shlex.split(terminal["Exec"])[0]), ("true", "glandiax"))
        self.assertTrue((self.root / "usr/bin/glandiax").is_file())
        page = self.entry(by_name["GLANDIAX в браузере"])
        self.assertEqual(page["Terminal"], "false")
        self.assertEqual(shlex.split(page["Exec"])[0], "xdg-open")

    def test_the_installed_page_opens_from_its_path(self):
        command = shlex.split(self.entry(self.by_name["GLANDIAX в браузере"])["Exec"])
        page = self.root / command[1].lstrip("/")
        self.assertTrue(page.is_file(), command[1])
        profile = tempfile.mkdtemp(prefix="glx-chromium-")
        driver = browser.chromium(profile)
        try:
            driver.get(page.resolve().as_uri())
            driver.execute_async_script("window.glandiax.ready.then(arguments[0])")
            title = driver.execute_script("return glandiax.screen().text")
            self.assertTrue("".join(title).strip(), "the title is drawn")
            self.assertTrue(driver.execute_script("return glandiax.key('Enter')"))
            self.assertNotEqual(driver.execute_script("return glandiax.screen().text"), title)
            noise = [e for e in driver.get_log("browser") if e["level"] in ("SEVERE", "WARNING")]
            self.assertEqual(noise, [])
        finally:
            driver.quit()
            shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--cpack", default="cpack")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
