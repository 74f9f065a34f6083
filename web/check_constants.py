#!/usr/bin/env python3
"""The page script's copies of the program's constants agree with the C++ they copy: the
key names it passes to the program are the names web/keys.cpp knows (every one of them,
and none besides), the keypad's keys are among them; the fields it reads the snapshot's
layout by are those web/main.cpp exports, in their order; and every function of the
module it calls is one the module exports (web/CMakeLists.txt). The rest it shares with
the program (the record's heading and time format, which tones are heard, the tone unit)
it asks the module for. Read from the sources, so a change on one side alone fails here."""
import pathlib
import re
import sys


def main(top):
    top = pathlib.Path(top)
    keys_cpp = (top / "web/keys.cpp").read_text(encoding="utf-8")
    modules = {p.name: p.read_text(encoding="utf-8") for p in sorted((top / "web/page").glob("*.js"))}
    html = (top / "web/page/index.html").read_text(encoding="utf-8")
    web_main = (top / "web/main.cpp").read_text(encoding="utf-8")
    web_cmake = (top / "web/CMakeLists.txt").read_text(encoding="utf-8")
    faults = []

    named = set(re.findall(r'\{"([A-Za-z0-9]+)",\s*(?:k[A-Za-z]+Key|scan_key\(kScan[A-Za-z0-9]+\))\}',
                           keys_cpp))
    block = re.search(r"(?:var|const) CONTROL_KEYS = \{(.*?)\};", modules.get("keys.js", ""), re.S)
    control = set(re.findall(r"([A-Za-z0-9]+):\s*1", block.group(1))) if block else set()
    if not named:
        faults.append("no key names found in web/keys.cpp")
    if control != named:
        faults.append("keys.js passes %s, web/keys.cpp knows %s" % (sorted(control), sorted(named)))
    for key in re.findall(r'data-key="([^"]+)"', html):
        if len(key) > 1 and key not in named:
            faults.append("the page's button or keypad key %r is no key of the program's" % key)

    struct = re.search(r"struct SnapshotLayout \{(.*?)\n\};", web_main, re.S)
    exported = re.findall(r"(?:int32_t\s+|,\s*)([a-z_]+)\s*=", struct.group(1)) if struct else []
    fields = re.search(r"(?:var|const) LAYOUT_FIELDS = \[(.*?)\];", modules.get("program.js", ""), re.S)
    read = re.findall(r"'([a-z_]+)'", fields.group(1)) if fields else []
    if not exported or read != exported:
        faults.append("program.js reads the snapshot layout as %s, web/main.cpp exports %s" % (read, exported))

    exports = set(re.findall(r"\b_(glx_[a-z_]+)", web_cmake))
    called = {}
    for name, text in modules.items():
        for f in re.findall(r"wasm\._(glx_[a-z_]+)|ccall\('(glx_[a-z_]+)'", text):
            called.setdefault(f[0] or f[1], name)
    if not called:
        faults.append("the page's modules call no function of the program's")
    for f, name in sorted(called.items()):
        if f not in exports:
            faults.append("%s calls %s, which web/CMakeLists.txt does not export" % (name, f))

    for f in faults:
        print("page constants: " + f)
    if not faults:
        print("page constants: %d key names, the %d layout fields and the %d functions called agree"
              % (len(named), len(exported), len(called)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
