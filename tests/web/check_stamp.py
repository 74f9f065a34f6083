#!/usr/bin/env python3
"""The site's module was built from the sources the native twin was built from: the twin's
build stamp stands in the page's WebAssembly (the site's module and the single file's).
A page left over from before an engine change fails here, before any browser test."""
import argparse
import base64
import pathlib
import re
import subprocess
import sys


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", required=True)
    ap.add_argument("--twin", required=True)
    args = ap.parse_args()
    stamp = subprocess.run([args.twin, "--stamp"], capture_output=True, text=True,
                           check=True).stdout.strip().encode()
    site = pathlib.Path(args.site)
    found = {"glandiax.wasm": stamp in (site / "glandiax.wasm").read_bytes()}
    # The single file holds its module base64-encoded, in a data URL.
    single = (site / "glandiax.html").read_text(encoding="utf-8")
    modules = [base64.b64decode(m) for m in re.findall(r"data:application/octet-stream;base64,([A-Za-z0-9+/=]+)", single)]
    found["glandiax.html"] = any(stamp in m for m in modules)
    stale = [name for name, ok in found.items() if not ok]
    if stale:
        print("the page is not built from these sources (%s lacks %s): rebuild the "
              "page's test tree with the program's, by scripts/test.sh --quick (it runs "
              "the tests after)" % (", ".join(stale), stamp.decode()))
        return 1
    print("page and twin built from the same sources: %s" % stamp.decode())
    return 0


if __name__ == "__main__":
    sys.exit(main())
