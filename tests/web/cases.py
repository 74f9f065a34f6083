#!/usr/bin/env python3
"""The test cases a browser test file holds, one `Class.test_name` a line, read from its
source without importing it (no browser library needed at configure time): each class
that is a unittest.TestCase (or a browsers.BrowserCase), with the tests it defines and
those of its bases in the file. CMake registers each as a ctest entry of its own, so that
they run side by side; a class whose tests no case would run is an error, not left out."""
import ast
import sys

CASE_BASES = ("unittest.TestCase", "browsers.BrowserCase")


def cases(source):
    tree = ast.parse(source)
    classes = {c.name: c for c in tree.body if isinstance(c, ast.ClassDef)}

    def base_names(c):
        return [ast.unparse(b) for b in c.bases]

    def is_case(c, seen=()):
        return any(b in CASE_BASES or (b in classes and b not in seen and
                                       is_case(classes[b], seen + (b,)))
                   for b in base_names(c))

    def tests(c):
        own = [f.name for f in c.body
               if isinstance(f, ast.FunctionDef) and f.name.startswith("test_")]
        inherited = [t for b in base_names(c) if b in classes for t in tests(classes[b])]
        return inherited + [t for t in own if t not in inherited]

    found = [c for c in classes.values() if is_case(c)]
    run = {t for c in found for t in tests(c)}
    lost = [c.name for c in classes.values() if set(tests(c)) - run]
    if lost:
        raise SystemExit("test classes no case runs (not a %s): %s"
                         % (" or ".join(CASE_BASES), ", ".join(lost)))
    return ["%s.%s" % (c.name, t) for c in found for t in tests(c)]


if __name__ == "__main__":
    with open(sys.argv[1], encoding="utf-8") as f:
        print("\n".join(cases(f.read())))
