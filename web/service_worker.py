#!/usr/bin/env python3
# Writes the site's sw.js from its template: the files the worker keeps (every file of the
# site but the single file, which is for the file system, and the worker itself) and a
# version, the hash of their bytes, so that every change to the site is a new worker.
# Usage: service_worker.py TEMPLATE SITE_DIR
import hashlib
import json
import pathlib
import sys

LEFT_OUT = {"glandiax.html", "sw.js"}


def main() -> None:
    template, site = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    files = sorted(p.relative_to(site).as_posix() for p in site.rglob("*")
                   if p.is_file() and p.relative_to(site).as_posix() not in LEFT_OUT)
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0" + (site / name).read_bytes())
    text = template.read_text(encoding="utf-8")
    for mark in ("@VERSION@", "@FILES@"):
        assert text.count(mark) == 1, "the template no longer holds " + mark
    text = text.replace("@VERSION@", digest.hexdigest()[:16])
    text = text.replace("@FILES@", json.dumps(files))
    (site / "sw.js").write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
