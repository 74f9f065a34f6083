#!/usr/bin/env python3
"""The Debian package as a desktop installs it: built by CPack from the build folder, clean
under lintian, both desktop entries valid, their icon in the package, the terminal entry's
window given a font that shows the screens, and the page the browser entry opens present at
its path and working there (opened in headless Chromium from the unpacked package). And a
package of a build configured without the page: said so when it is made, and its READMEs
and description speak of no page."""
import argparse
import configparser
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

import browsers

ARGS = None


def make_package(build, work):
    """The .deb CPack makes from a build folder, unpacked: (the .deb, its root, CPack's output)."""
    run = subprocess.run([ARGS.cpack, "-G", "DEB", "--config",
                          str(pathlib.Path(build, "CPackConfig.cmake")), "-B", str(work)],
                         check=True, capture_output=True, text=True)
    deb = next(work.glob("*.deb"))
    root = work / "root"
    subprocess.run(["dpkg-deb", "-x", str(deb), str(root)], check=True)
    return deb, root, run.stdout + run.stderr


def entry(path):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser["Desktop Entry"]


def field(deb, name):
    return subprocess.run(["dpkg-deb", "-f", str(deb), name], check=True, capture_output=True,
                          text=True).stdout.strip()


class Lintian:
    def test_lintian_finds_nothing(self):
        run = subprocess.run(["lintian", "--info", str(self.deb)], capture_output=True, text=True)
        self.assertEqual((run.returncode, run.stdout), (0, ""))


# What the page brings into the users' READMEs and the description, in both languages.
PAGE_WORDS = re.compile(r"в браузере|in (the|a) browser|web page|веб-страниц|nginx|HTTPS|"
                        r"glandiax\.html")


class Package(Lintian, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = pathlib.Path(tempfile.mkdtemp(prefix="glx-package-"))
        cls.deb, cls.root, cls.made = make_package(ARGS.build, cls.work)
        cls.entries = sorted((cls.root / "usr/share/applications").glob("*.desktop"))
        cls.by_name = {entry(p)["Name"]: p for p in cls.entries}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    entry = staticmethod(entry)

    def test_two_valid_entries_the_terminal_program_and_the_page(self):
        by_name = self.by_name
        self.assertEqual(sorted(by_name), ["GLANDIAX", "GLANDIAX в браузере"])
        for path in self.entries:
            run = subprocess.run(["desktop-file-validate", str(path)], capture_output=True, text=True)
            self.assertEqual((run.returncode, run.stdout + run.stderr), (0, ""), path.name)
            icon = self.entry(path)["Icon"]
            self.assertTrue(list((self.root / "usr/share/icons/hicolor").glob("*/apps/%s.*" % icon)),
                            path.name)
        self.assertTrue((self.root / "usr/bin/glandiax").is_file())
        page = self.entry(by_name["GLANDIAX в браузере"])
        self.assertEqual(page["Terminal"], "false")
        self.assertEqual(shlex.split(page["Exec"])[0], "xdg-open")

    def launch(self, locale, with_xterm=True):
        """The terminal entry's command run as the desktop runs it, with a PATH whose
        terminals only write down how they were started: (the terminal's name, its
        arguments)."""
        command = shlex.split(self.entry(self.by_name["GLANDIAX"])["Exec"])
        launcher = self.root / command[0].lstrip("/")
        bin_dir = pathlib.Path(tempfile.mkdtemp(prefix="glx-bin-", dir=self.work))
        log = bin_dir / "started"
        for name in ("xterm", "x-terminal-emulator") if with_xterm else ("x-terminal-emulator",):
            stub = bin_dir / name
            stub.write_text('#!/bin/sh\n{ echo %s; printf "%%s\\n" "$@"; } > %s\n' % (name, log))
            stub.chmod(0o755)
        for tool in ("sh", "locale"):
            (bin_dir / tool).symlink_to(shutil.which(tool))
        env = {"PATH": str(bin_dir), "LANG": locale}
        subprocess.run([str(launcher)] + command[1:], env=env, check=True, timeout=10)
        name, *args = log.read_text().splitlines()
        return name, args

    def test_the_terminal_entry_opens_a_window_whose_font_shows_the_screens(self):
        terminal = self.entry(self.by_name["GLANDIAX"])
        self.assertEqual(terminal["Terminal"], "false")
        # the desktop's program keeps its record where a user finds it
        self.assertTrue(terminal["Exec"].endswith(" --record-default"), terminal["Exec"])
        recommended = [p.strip() for p in field(self.deb, "Recommends").split(",")]
        name, args = self.launch("C.UTF-8")
        self.assertEqual(name, "xterm")
        self.assertIn(name, recommended)
        self.assertEqual(args[args.index("-e"):], ["-e", "glandiax", "--record-default"])
        self.assertEqual(args[args.index("-geometry") + 1], "80x25")
        self.assertIn("-u8", args)
        # Every character a screen cell can hold (the CP866 set), in the font xterm is given:
        # fontconfig finds it among the fonts of the package that the package recommends.
        font = args[args.index("-fa") + 1]
        cells = bytes(range(0x80, 0x100)).decode("cp866")
        charset = " ".join("%x" % ord(c) for c in cells)
        found = subprocess.run(["fc-list", "%s:charset=%s" % (font, charset), "file"],
                               check=True, capture_output=True, text=True).stdout.split()
        self.assertTrue(found, font + " lacks some of the screens' characters")
        owners = {line.split(":")[0] for line in subprocess.run(
            ["dpkg", "-S"] + [f.rstrip(":") for f in found], check=True, capture_output=True,
            text=True).stdout.splitlines()}
        self.assertTrue(owners & set(recommended), owners)
        # Without xterm, the desktop's own terminal.
        self.assertEqual(self.launch("C.UTF-8", with_xterm=False),
                         ("x-terminal-emulator", ["-e", "glandiax", "--record-default"]))

    def test_the_site_and_its_nginx_recipe_come_with_the_page(self):
        site = self.root / "usr/share/glandiax/site"
        self.assertTrue((site / "index.html").is_file())
        self.assertEqual(os.readlink(site / "glandiax.html"), "../glandiax.html")
        recipe = (self.root / "usr/share/doc/glandiax/nginx.conf").read_text()
        self.assertIn("root /usr/share/glandiax/site;", recipe)
        self.assertTrue(PAGE_WORDS.search(field(self.deb, "Description")))
        for readme in ("README", "README.ru"):
            text = (self.root / "usr/share/doc/glandiax" / readme).read_text()
            self.assertNotIn("{{", text)
            self.assertIn("nginx.conf", text)
            self.assertIn("HTTPS", text)

    def test_the_installed_page_opens_from_its_path(self):
        command = shlex.split(self.entry(self.by_name["GLANDIAX в браузере"])["Exec"])
        page = self.root / command[1].lstrip("/")
        self.assertTrue(page.is_file(), command[1])
        chromium = browsers.chromium()
        try:
            chromium.get(page.resolve().as_uri())
            title = chromium.run("return glandiax.screen().text")
            self.assertTrue("".join(title).strip(), "the title is drawn")
            self.assertTrue(chromium.run("return glandiax.key('Enter')"))
            self.assertNotEqual(chromium.run("return glandiax.screen().text"), title)
            self.assertEqual(browsers.console_noise(chromium.driver), [])
        finally:
            chromium.quit()


class WithoutPage(Lintian, unittest.TestCase):
    """The package of a build configured without the page (the two programs alone built)."""

    @classmethod
    def setUpClass(cls):
        cls.work = pathlib.Path(tempfile.mkdtemp(prefix="glx-package-bare-"))
        build = cls.work / "build"
        subprocess.run([ARGS.cmake, "-S", ARGS.source, "-B", str(build), "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=Release", "-DGLX_TESTS=OFF", "-DGLX_WEB_SITE="],
                       check=True, capture_output=True)
        subprocess.run([ARGS.cmake, "--build", str(build), "-j", "4"], check=True,
                       capture_output=True)
        cls.deb, cls.root, cls.made = make_package(build, cls.work)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_making_it_says_it_holds_no_page(self):
        self.assertIn("holds no page", self.made)

    def test_it_holds_one_entry_and_describes_no_page(self):
        entries = list((self.root / "usr/share/applications").glob("*.desktop"))
        self.assertEqual([entry(p)["Name"] for p in entries], ["GLANDIAX"])
        self.assertFalse((self.root / "usr/share/glandiax").exists())
        described = field(self.deb, "Description")
        self.assertIsNone(PAGE_WORDS.search(described), described)
        for readme in ("README", "README.ru"):
            text = (self.root / "usr/share/doc/glandiax" / readme).read_text()
            self.assertNotIn("{{", text)
            self.assertIsNone(PAGE_WORDS.search(text), readme)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--cpack", default="cpack")
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--source", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
