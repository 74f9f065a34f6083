#!/usr/bin/env python3
"""Reads each structured copy for what it says and holds it against what the record says,
with nothing from the program that wrote it: the record's text is taken from the resource's
own narrative (parsed as XHTML) and read by the rules of docs/RECORD.md; every question's
answers and Enter's way are taken from the committed docs/MEANINGS.md.

  meaning.py MEANINGS.md FILE.ndjson...

For each resource: its identity, version and status against the record's heading and
ending; each item, in order, against the record's questions and conclusions; each answer's
chosen code and display against the record's `Ответ:`, and the text typed; each question's
options against its meanings. Exit status 1 with every difference printed."""
import json
import re
import sys
import xml.etree.ElementTree as ET

XHTML = "{http://www.w3.org/1999/xhtml}"
FINAL = "Окончательное заключение"
PASSED = "Заключение"
TO_MENU = "возврат в меню без заключения"
HANDED = re.compile(r' - переход в раздел "[^"]*"$')
UNLISTED = " - нет среди ответов: "
ENTER = "Enter - "
LABEL = re.compile(r"^(\d+)(?:\s*-\s*(.*))?$")


def read_meanings(path):
    """{node: {"rows": [...], "answers": {"1": meaning, ..., "Enter": meaning}}}"""
    out, node = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if line.startswith("## "):
                node = line[3:]
                out[node] = {"rows": [], "answers": {}}
            elif node and line.startswith("> "):
                out[node]["rows"].append(line[2:])
            elif node and line.startswith("- "):
                answer, rest = line[2:].split(" → ", 1)
                out[node]["answers"][answer] = rest.split(": ", 1)[1]
    return out


def without_way(meaning):
    """The meaning without the way it took (to the menu, or to another section); and
    whether it went to the menu."""
    meaning = HANDED.sub("", meaning)
    suffix = " - " + TO_MENU
    if meaning.endswith(suffix):
        return meaning[: -len(suffix)], True
    return meaning, False


def read_record(text):
    """The record's text by its documented layout: heading fields, then the questions and
    conclusions in order, and how it ended."""
    lines = text.split("\n")
    record = {"fields": {}, "sequence": [], "ending": None}
    i = 1
    while i < len(lines) and not lines[i].startswith("Раздел: "):
        key, _, value = lines[i].partition(": ")
        record["fields"][key] = value
        i += 1
    record["fields"]["Раздел"] = lines[i].partition(": ")[2]
    i += 1
    while i < len(lines):
        line = lines[i]
        question = re.match(r"^(\d+)\. (.*)$", line)
        if question:
            indent = " " * (len(question.group(1)) + 2)
            rows, i = [question.group(2)], i + 1
            while not lines[i].startswith(indent + "Ответ: "):
                rows.append(lines[i][len(indent):])
                i += 1
            answer = lines[i][len(indent) + len("Ответ: "):]
            record["sequence"].append(("question", int(question.group(1)), rows, answer))
        elif line in (FINAL + ":", PASSED + ":"):
            shown, i = [], i + 1
            while i < len(lines) and lines[i].startswith("   "):
                shown.append(lines[i][3:])
                i += 1
            record["sequence"].append(("conclusion", line == FINAL + ":", shown))
            continue
        elif line:
            record["ending"] = line
        i += 1
    return record


class Reader:
    def __init__(self, meanings):
        self.meanings = meanings
        self.faults = []
        self.seen = set()  # the kinds of record and answer read, so that none is missing

    def fault(self, where, what):
        self.faults.append("%s: %s" % (where, what))

    def expect(self, where, what, got, wanted):
        if got != wanted:
            self.fault(where, "%s is %r, the record says %r" % (what, got, wanted))

    def resource(self, where, line):
        try:
            r = json.loads(line)
        except ValueError as e:
            return self.fault(where, "not JSON: %s" % e)
        try:
            div = ET.fromstring(r["text"]["div"])
        except ET.ParseError as e:
            return self.fault(where, "the narrative is not XHTML: %s" % e)
        pre = div.find(XHTML + "pre")
        text = pre.text if pre is not None else None
        if not text:
            return self.fault(where, "the narrative holds no record")
        record = read_record(text)
        where = "%s (%s)" % (where, record["fields"].get("Запись"))
        self.heading(where, r, record)
        self.items(where, r, record)

    def heading(self, where, r, record):
        ident, _, correction = record["fields"]["Запись"].partition(", исправление ")
        revision = int(correction or 0)
        self.expect(where, "id", r.get("id"), ident)
        self.expect(where, "identifier", r.get("identifier", {}).get("value"), ident)
        self.expect(where, "meta.versionId", r.get("meta", {}).get("versionId"), str(revision + 1))
        final = any(s[0] == "conclusion" and s[1] for s in record["sequence"])
        status = "stopped" if not final else "amended" if revision else "completed"
        self.expect(where, "status", r.get("status"), status)
        self.seen.add((status, bool(revision), any(s[0] == "conclusion" for s in record["sequence"])))
        q = r["contained"][0]
        version = record["fields"].get("Версия")
        self.expect(where, "the questionnaire's version", q.get("version"), version)
        stamp = version.rsplit(" ", 1)[1] if version else None
        self.expect(where, "the questionnaire's identifier",
                    (q.get("identifier") or [{}])[0].get("value"), stamp)
        for member in ("publisher", "purpose"):
            if bool(q.get(member)) != bool(version):
                self.fault(where, "%s present: %s, version line: %s" % (member, bool(q.get(member)), bool(version)))
        codes = [i["code"][0]["code"] for i in q.get("item", []) if i["type"] == "choice"]
        prefix = re.match(r"^[A-Z]+", codes[0]).group(0) if codes else None
        if prefix:
            self.expect(where, "the questionnaire's url", q.get("url"), "urn:glandiax:questionnaire:" + prefix)

    def items(self, where, r, record):
        asked = r["contained"][0].get("item", [])
        given = r.get("item", [])
        links, passed = [], 0
        for s in record["sequence"]:
            if s[0] == "question":
                links.append(str(s[1]))
            elif s[1]:
                links.append("conclusion")
            else:
                passed += 1
                links.append("conclusion.%d" % passed)
        self.expect(where, "the questionnaire's items", [i["linkId"] for i in asked], links)
        self.expect(where, "the items", [i["linkId"] for i in given], links)
        if [i["linkId"] for i in asked] != links or [i["linkId"] for i in given] != links:
            return
        for s, q, a in zip(record["sequence"], asked, given):
            at = "%s item %s" % (where, q["linkId"])
            if s[0] == "conclusion":
                title = FINAL if s[1] else PASSED
                self.expect(at, "the conclusion's title", (q.get("text"), a.get("text")), (title, title))
                self.expect(at, "the conclusion", a["answer"][0].get("valueString"), "\n".join(s[2]))
                self.expect(at, "readOnly", q.get("readOnly"), True)
            else:
                self.question(at, s, q, a)

    def question(self, at, s, q, a):
        _, number, rows, meaning = s
        self.expect(at, "the question's text", q.get("text"), "\n".join(rows))
        self.expect(at, "its prefix", q.get("prefix"), "%d." % number)
        node = q["code"][0]["code"]
        known = self.meanings.get(node)
        if not known:
            return self.fault(at, "node %s has no meanings" % node)
        self.expect(at, "the question's rows (node %s)" % node, rows, known["rows"])
        self.options(at, q, known)
        options = {o["valueCoding"]["code"]: o["valueCoding"]["display"] for o in q["answerOption"]}
        chosen = a["answer"][0]["valueCoding"]
        typed_items = a["answer"][0].get("item", [])
        typed = typed_items[0]["answer"][0]["valueString"] if typed_items else None
        if typed_items:
            self.expect(at, "the typed item's linkId", typed_items[0]["linkId"], "%d.typed" % number)
        words, _ = without_way(meaning)
        if words.startswith(ENTER) or UNLISTED in words:
            code, display = "default", words[len(ENTER):] if words.startswith(ENTER) else words.split(UNLISTED, 1)[1]
            wanted_typed = None if words.startswith(ENTER) else words.split(UNLISTED, 1)[0]
            self.seen.add("Enter" if wanted_typed is None else "unlisted")
        else:
            wanted_typed = typed
            label = words
            if typed is not None and words.startswith(typed + " (") and words.endswith(")"):
                label = words[len(typed) + 2:-1]
                self.seen.add("typed apart")
            found = LABEL.match(label)
            if not found:
                return self.fault(at, "unreadable answer %r" % meaning)
            code = found.group(1)
            display = found.group(2) or (TO_MENU if without_way(meaning)[1] else code)
            if label == words:
                self.expect(at, "the text typed", typed, code)
        self.expect(at, "the chosen code", chosen.get("code"), code)
        self.expect(at, "the chosen display", chosen.get("display"), display)
        self.expect(at, "the chosen option's display in the questionnaire", options.get(code), display)
        self.expect(at, "the text typed", typed, wanted_typed)
        for c in "\\\"<&":
            if typed and c in typed:
                self.seen.add(c)

    def options(self, at, q, known):
        """Every option's display against the meaning of its answer: a number's words, and
        Enter's way."""
        wanted = []
        for answer, meaning in known["answers"].items():
            words, to_menu = without_way(meaning)
            if answer == "Enter":
                wanted.append(("default", words[len(ENTER):]))
            else:
                found = LABEL.match(words)
                wanted.append((answer, found.group(2) or (TO_MENU if to_menu else answer)))
        got = [(o["valueCoding"]["code"], o["valueCoding"]["display"]) for o in q["answerOption"]]
        self.expect(at, "the options", got, wanted)


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    reader = Reader(read_meanings(sys.argv[1]))
    count = 0
    for path in sys.argv[2:]:
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f.read().split("\n")[:-1], 1):
                reader.resource("%s:%d" % (path, number), line)
                count += 1
    # The samples must hold every kind of record and answer the reading tells apart.
    for kind in [("completed", False, True), ("amended", True, True), ("stopped", False, False),
                 ("stopped", False, True), ("stopped", True, False),
                 "Enter", "unlisted", "typed apart", "\\", "\"", "<", "&"]:
        if kind not in reader.seen:
            reader.fault("the samples", "none of %r" % (kind,))
    for f in reader.faults[:60]:
        print(f)
    print("%d resources read, %d differences" % (count, len(reader.faults)))
    return 1 if reader.faults or not count else 0


if __name__ == "__main__":
    sys.exit(main())
