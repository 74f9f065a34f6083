#!/usr/bin/env python3
# Writes the nginx recipe for serving a built site over HTTPS (web/nginx.conf.in filled
# in): the site's folder, the types of the files it holds (which are text, which are
# compressed), and the headers web/serve.py sends, each HTML file's policy read from that
# file as serve.py reads it.
# Usage: nginx_conf.py TEMPLATE SITE_DIR ROOT OUTPUT (ROOT: where the server finds the site)
import pathlib
import sys

import serve

INDENT = " " * 8


def add_headers(html):
    return "\n".join('%sadd_header %s "%s" always;' % (INDENT, name, value.replace('"', '\\"'))
                     for name, value in serve.headers(html))


def types(site):
    """Each extension the site's files have, with the type serve.py gives it."""
    by_type = {}
    for suffix in sorted({p.suffix for p in site.rglob("*") if p.is_file() and p.suffix}):
        kind = serve.TYPES.get(suffix)
        assert kind, "serve.py gives no type for " + suffix
        by_type.setdefault(kind, []).append(suffix[1:])
    return "\n".join("%s%s %s;" % (INDENT, kind, " ".join(names))
                     for kind, names in sorted(by_type.items()))


def main():
    template, site, root, output = sys.argv[1:5]
    site = pathlib.Path(site)
    text = pathlib.Path(template).read_text(encoding="utf-8")
    fills = {
        "@ROOT@": root,
        "@TYPES@": types(site),
        "@DEFAULT_TYPE@": serve.TYPES[""],
        # nginx gives text/html its charset and compresses it by itself
        "@CHARSET_TYPES@": " ".join(sorted(serve.TEXT - {"text/html"})),
        "@GZIP_TYPES@": " ".join(sorted(serve.COMPRESSED - {"text/html"})),
        "@SITE_HEADERS@": add_headers(site / "index.html"),
        "@SINGLE_HEADERS@": add_headers(site / "glandiax.html"),
    }
    for mark, value in fills.items():
        assert mark in text, "the template no longer holds " + mark
        text = text.replace(mark, value)
    pathlib.Path(output).write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
