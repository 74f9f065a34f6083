#!/usr/bin/env python3
"""The page script's copies of the program's constants agree with the C++ they copy: the
key names it passes to the program are the names web/keys.cpp knows (every one of them,
and none besides), the keypad's keys are among them, and its tone unit is the tone unit
of console/tones.h; the fields it reads the snapshot's layout by are those web/main.cpp
exports, in their order. Read from the sources, so a change on one side alone fails here."""
import pathlib
import re
import sys


def main(top):
    top = pathlib.Path(top)
    keys_cpp = (top / "web/keys.cpp").read_text(encoding="utf-8")
    page = (top / "web/page/page.js").read_text(encoding="utf-8")
    html = (top / "web/page/index.html").read_text(encoding="utf-8")
    tones = (top / "console/tones.h").read_text(encoding="utf-8")
    web_main = (top / "web/main.cpp").read_text(encoding="utf-8")
    faults = []

    named = set(re.findall(r'\{"([A-Za-z0-9]+)",\s*(?:k[A-Za-z]+Key|scan_key\(kScan[A-Za-z0-9]+\))\}',
                           keys_cpp))
    block = re.search(r"var CONTROL_KEYS = \{(.*?)\};", page, re.S)
    control = set(re.findall(r"([A-Za-z0-9]+):\s*1", block.group(1))) if block else set()
    if not named:
        faults.append("no key names found in web/keys.cpp")
    if control != named:
        faults.append("page.js passes %s, web/keys.cpp knows %s" % (sorted(control), sorted(named)))
    for key in re.findall(r'data-key="([^"]+)"', html):
        if len(key) > 1 and key not in named:
            faults.append("the page's button or keypad key %r is no key of the program's" % key)

    cpp = re.search(r"std::ratio<(\d+),\s*(\d+)LL\s*\*\s*(\d+)>", tones)
    js = re.search(r"SECONDS_PER_UNIT = (\d+) / \((\d+) \* (\d+)\)", page)
    if not cpp or not js:
        faults.append("the tone unit was not found in console/tones.h or page.js")
    elif cpp.groups() != js.groups():
        faults.append("tone unit: C++ %s, page.js %s" % (cpp.groups(), js.groups()))

    struct = re.search(r"struct SnapshotLayout \{(.*?)\n\};", web_main, re.S)
    exported = re.findall(r"(?:int32_t\s+|,\s*)([a-z_]+)\s*=", struct.group(1)) if struct else []
    fields = re.search(r"var LAYOUT_FIELDS = \[(.*?)\];", page, re.S)
    read = re.findall(r"'([a-z_]+)'", fields.group(1)) if fields else []
    if not exported or read != exported:
        faults.append("page.js reads the snapshot layout as %s, web/main.cpp exports %s" % (read, exported))

    for f in faults:
        print("page constants: " + f)
    if not faults:
        print("page constants: %d key names, the tone unit and the %d layout fields agree"
              % (len(named), len(exported)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
