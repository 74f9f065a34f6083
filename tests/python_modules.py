#!/usr/bin/env python3
"""The Python modules the tests import that Python itself does not bring, each with the
Debian package of scripts/test.sh's test package list that installs it.

  python_modules.py check TEST_SH MODULE...  each module imports, or its package is named
  python_modules.py mapped TEST_SH DIR...    the table, the package list and the imports of
                                             the .py files under each DIR agree

ctest runs `check` as the fixture of every test that imports a module, so that a missing
one fails once, by name, instead of as a traceback in each test; and `mapped` as a test
of its own, so that a module or a package added on one side only fails there."""
import ast
import importlib
import pathlib
import re
import sys

# module: the package of glx_test_packages that brings it
PACKAGES = {
    "selenium": "python3-selenium",
    "fontTools": "python3-fonttools",
    "brotli": "python3-brotli",  # imported by fontTools to read the page's woff2 font
    "jsonschema": "python3-jsonschema",
}


def test_packages(test_sh):
    """glx_test_packages of scripts/test.sh, comments left out."""
    text = pathlib.Path(test_sh).read_text(encoding="utf-8")
    found = re.search(r"^glx_test_packages=\((.*?)^\)", text, re.M | re.S)
    if not found:
        raise SystemExit("%s: no glx_test_packages=( ... ) list" % test_sh)
    return [word for line in found.group(1).splitlines() for word in line.split("#")[0].split()]


def problem(module, packages):
    """Why `module` cannot be used, or None when it imports."""
    package = PACKAGES.get(module)
    if package is None:
        return "python module %s is not in %s's table" % (module, __file__)
    where = " (scripts/test.sh installs it)" if package in packages else \
        " (it is not in scripts/test.sh's glx_test_packages)"
    try:
        importlib.import_module(module)
    except ImportError as e:
        if isinstance(e, ModuleNotFoundError) and e.name == module:
            return "python module %s missing: install %s%s" % (module, package, where)
        # there, but broken: one of its own imports fails, say
        return "python module %s does not import (%s): reinstall %s%s" % (module, e, package, where)
    return None


def check(test_sh, modules):
    packages = test_packages(test_sh)
    faults = [p for p in (problem(m, packages) for m in modules) if p]
    for fault in faults:
        print(fault)
    return 1 if faults else 0


def imported(dirs):
    """The top-level modules imported by the .py files under `dirs`, each with a file that
    imports it; the files' own modules (imported by their names) left out."""
    files = [f for d in dirs for f in sorted(pathlib.Path(d).rglob("*.py"))]
    own = {f.stem for f in files}
    found = {}
    for f in files:
        for node in ast.walk(ast.parse(f.read_text(encoding="utf-8"), str(f))):
            if isinstance(node, ast.Import):
                names = [a.name for a in node.names]
            elif isinstance(node, ast.ImportFrom) and node.level == 0:
                names = [node.module]
            else:
                continue
            for name in names:
                top = name.split(".")[0]
                if top not in own and top not in sys.stdlib_module_names:
                    found.setdefault(top, f)
    return found


def mapped(test_sh, dirs):
    packages = test_packages(test_sh)
    faults = []
    for package in packages:
        if package.startswith("python3-") and package not in PACKAGES.values():
            faults.append("%s of glx_test_packages brings no module of %s's table" % (package, __file__))
    for module, package in PACKAGES.items():
        if package not in packages:
            faults.append("%s (for python module %s) is not in glx_test_packages" % (package, module))
    for module, f in sorted(imported(dirs).items()):
        if module not in PACKAGES:
            faults.append("%s imports %s, which is not in %s's table" % (f, module, __file__))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


def main(argv):
    if len(argv) < 3 or argv[0] not in ("check", "mapped"):
        print(__doc__, file=sys.stderr)
        return 2
    return (check if argv[0] == "check" else mapped)(argv[1], argv[2:])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
