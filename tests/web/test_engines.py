#!/usr/bin/env python3
"""The page in the other browser engines: WebKitGTK (Safari's engine family) and Firefox
ESR walk every conclusion from the site, each walk in a fresh page and in one script call,
and every screen, text, colours and cursor, equals the native engine's (screens_twin)."""
import unittest

import browsers

ARGS = None


class Walks:
    make = None

    @classmethod
    def setUpClass(cls):
        cls.server = browsers.Server(ARGS.site)
        cls.browser = cls.make()

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.stop()

    def test_every_conclusion_matches_the_native_screens(self):
        paths = browsers.conclusion_paths(ARGS.twin)
        self.assertGreater(len(paths), 0)
        for p in paths:
            keys = ["=", "Enter", "="] + browsers.answer_keys(p["answers"])
            self.browser.get(self.server.url + "index.html")
            page = self.browser.run(browsers.WALK, keys)
            native = browsers.twin(ARGS.twin, keys)
            self.assertEqual(len(page), len(native))
            for i, (a, b) in enumerate(zip(page, native)):
                if a != b:
                    rows = [r + 1 for r in range(25) if a["text"][r] != b["text"][r] or
                            a["fg"][r] != b["fg"][r] or a["bg"][r] != b["bg"][r]]
                    self.fail("%s: %s, screen %d differs (rows %s, cursor %s vs %s)" % (
                        self.browser.name, p["node"], i, rows, a["cursor"], b["cursor"]))
            self.assertIn(p["conclusion"], " ".join(native[-1]["text"]), p["node"])


class WebKit(Walks, unittest.TestCase):
    make = staticmethod(browsers.webkit)


class Firefox(Walks, unittest.TestCase):
    make = staticmethod(browsers.firefox)


def main():
    global ARGS
    ARGS, argv = browsers.arguments()
    unittest.main(argv=argv, verbosity=2)


if __name__ == "__main__":
    main()
