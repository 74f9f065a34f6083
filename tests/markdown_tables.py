#!/usr/bin/env python3
"""The Markdown tables of the project's documents hold together: each table's delimiter row
and every row under its header have the header's number of columns, and no row stands apart
from a table (a paragraph between two rows breaks a table in two, and the rows after it
show as text). Usage: markdown_tables.py PATH... (a folder: its *.md files); --self-test
checks the check on small documents with each fault."""
import pathlib
import re
import sys

DELIMITER = re.compile(r"^\|?\s*:?-+:?\s*(\|\s*:?-+:?\s*)*\|?\s*$")


def cells(line):
    """The columns of a table row: split at each | outside a code span and not escaped."""
    count, code, escaped = 1, False, False
    body = line.strip()
    body = body[1:] if body.startswith("|") else body
    body = body[:-1] if body.endswith("|") and not body.endswith("\\|") else body
    for ch in body:
        if escaped:
            escaped = False
        elif ch == "\\":
            escaped = True
        elif ch == "`":
            code = not code
        elif ch == "|" and not code:
            count += 1
    return count


def faults(text):
    """(line number, what is wrong) for each fault in one document."""
    found, columns, fenced, delimiter = [], None, False, False
    lines = text.splitlines()
    for number, line in enumerate(lines, 1):
        if delimiter:  # checked with its header
            delimiter = False
            continue
        if line.lstrip().startswith("```"):
            fenced = not fenced
        if fenced or line.startswith("    ") or not line.lstrip().startswith("|"):
            columns = None
            continue
        if columns is not None:
            if cells(line) != columns:
                found.append((number, "%d columns under a header of %d" % (cells(line), columns)))
        elif number < len(lines) and DELIMITER.match(lines[number]):
            columns, delimiter = cells(line), True
            if cells(lines[number]) != columns:
                found.append((number + 1, "the delimiter row has %d columns, the header %d"
                              % (cells(lines[number]), columns)))
        else:
            found.append((number, "a table row outside a table"))
    return found


def self_test():
    whole = "| a | b |\n| --- | --- |\n| 1 | `x|y` |\n| 2 | c \\| d |\n\ntext\n"
    cases = [
        (whole, []),
        ("| a | b |\n| --- | --- |\n| 1 |\n", [3]),
        ("| a | b |\n| --- |\n| 1 | 2 |\n", [2]),
        ("| a | b |\n| --- | --- |\n| 1 | 2 |\nA paragraph.\n| 3 | 4 |\n", [5]),
        ("    | indented | code |\n```\n| fenced |\n```\n", []),
    ]
    for text, lines in cases:
        got = [number for number, _ in faults(text)]
        assert got == lines, (text, got, lines)
    print("markdown_tables: the check finds each fault of its cases")


def main(args):
    if args == ["--self-test"]:
        return self_test()
    files = []
    for arg in map(pathlib.Path, args):
        files += sorted(arg.rglob("*.md")) if arg.is_dir() else [arg]
    bad = 0
    for path in files:
        for number, what in faults(path.read_text(encoding="utf-8")):
            print("%s:%d: %s" % (path, number, what))
            bad += 1
    print("markdown_tables: %d files, %d faults" % (len(files), bad))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main(sys.argv[1:])
