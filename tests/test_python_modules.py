#!/usr/bin/env python3
"""python_modules.py: a module missing or broken is named with its package, and the table
drifting from scripts/test.sh's list or from the tests' imports is found. Modules are
hidden from a Python of its own, so the test needs none of them installed."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
CHECKER = HERE / "python_modules.py"
TEST_SH = HERE.parent / "scripts" / "test.sh"

# Runs the checker in a Python in which `hide` cannot be imported, as where it is not installed.
HIDING = """import runpy, sys
for name in sys.argv[1].split(","):
    if name:
        sys.modules[name] = None
sys.argv = sys.argv[2:]
runpy.run_path(sys.argv[0], run_name="__main__")
"""


def run(args, hide="", path=None):
    env = {"PYTHONPATH": str(path)} if path else {}
    done = subprocess.run([sys.executable, "-c", HIDING, hide, str(CHECKER)] + args,
                          capture_output=True, text=True, env=env)
    return done.returncode, done.stdout


class Check(unittest.TestCase):
    def test_each_module_missing_or_broken_is_named_with_its_package(self):
        with tempfile.TemporaryDirectory() as stubs:
            stubs = pathlib.Path(stubs)
            # modules that are there: jsonschema imports, selenium fails in its own import
            (stubs / "jsonschema.py").write_text("")
            (stubs / "selenium.py").write_text("import no_such_module_at_all\n")
            cases = [
                # modules, hidden, exit status, output
                (["jsonschema"], "", 0, ""),
                (["brotli", "jsonschema"], "brotli", 1,
                 "python module brotli missing: install python3-brotli"
                 " (scripts/test.sh installs it)\n"),
                (["fontTools", "brotli"], "fontTools,brotli", 1,
                 "python module fontTools missing: install python3-fonttools"
                 " (scripts/test.sh installs it)\n"
                 "python module brotli missing: install python3-brotli"
                 " (scripts/test.sh installs it)\n"),
                (["selenium"], "", 1,
                 "python module selenium does not import (No module named 'no_such_module_at_all'):"
                 " reinstall python3-selenium (scripts/test.sh installs it)\n"),
            ]
            for modules, hidden, status, output in cases:
                with self.subTest(modules=modules, hidden=hidden):
                    self.assertEqual(run(["check", str(TEST_SH)] + modules, hidden, stubs),
                                     (status, output))


class Mapped(unittest.TestCase):
    def test_drift_on_any_side_is_named(self):
        with tempfile.TemporaryDirectory() as top:
            top = pathlib.Path(top)
            # python3-brotli left out, python3-yaml added, a test that imports numpy
            (top / "test.sh").write_text(
                "glx_test_packages=(\n  libgtest-dev # python3-brotli in a comment only\n"
                "  python3-selenium\n  python3-fonttools python3-jsonschema\n  python3-yaml\n)\n")
            (top / "tests").mkdir()
            (top / "tests" / "helper.py").write_text("import json\n")
            (top / "tests" / "test_a.py").write_text(
                "import helper\nimport selenium.webdriver\n\ndef f():\n    from numpy import array\n")
            status, output = run(["mapped", str(top / "test.sh"), str(top / "tests")])
        self.assertEqual(status, 1)
        self.assertEqual(output.splitlines(), [
            "python3-yaml of glx_test_packages brings no module of %s's table" % CHECKER,
            "python3-brotli (for python module brotli) is not in glx_test_packages",
            "%s imports numpy, which is not in %s's table" % (top / "tests" / "test_a.py", CHECKER),
        ])


if __name__ == "__main__":
    unittest.main()
