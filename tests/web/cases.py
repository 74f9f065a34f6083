#!/usr/bin/env python3
"""The test cases a browser test file holds, one `Class.test_name` a line, read from its
source without importing it (no browser library needed at configure time): each class
that is a unittest.TestCase, with the tests it defines and those of its bases in the file.
CMake registers each as a ctest entry of its own, so that they run side by side."""
import ast
import sys


def cases(source):
    tree = ast.parse(source)
    classes = {c.name: c for c in tree.body if isinstance(c, ast.ClassDef)}

    def base_names(c):
        return [ast.unparse(b) for b in c.bases]

    def is_case(c, seen=()):
        return any(b == "unittest.TestCase" or (b in classes and b not in seen and
                                                is_case(classes[b], seen + (b,)))
                   for b in base_names(c))

    def tests(c):
        own = [f.name for f in c.body
               if isinstance(f, ast.FunctionDef) and f.name.startswith("test_")]
        inherited = [t for b in base_names(c) if b in classes for t in tests(classes[b])]
        return inherited + [t for t in own if t not in inherited]

    return ["%s.%s" % (c.name, t) for c in classes.values() if is_case(c) for t in tests(c)]


if __name__ == "__main__":
    with open(sys.argv[1], encoding="utf-8") as f:
        print("\n".join(cases(f.read())))
