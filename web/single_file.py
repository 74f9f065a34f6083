#!/usr/bin/env python3
# Writes glandiax.html: index.html with its style, font, icon, module (the .wasm inside it)
# and page script (the bundle esbuild made of page/*.js) inlined, so that the page works
# opened straight from the file system. Its Content-Security-Policy allows those inline
# scripts and the style by their hashes and nothing else (no eval); the module reads its
# .wasm from a data: URL.
# Usage: single_file.py INDEX_HTML MODULE_JS PAGE_JS PAGE_CSS OUTPUT_HTML
import base64
import hashlib
import pathlib
import re
import sys


def inline_script(code: str) -> str:
    # A literal "</script" inside the code would end the element early.
    return "<script>\n" + code.replace("</script", "<\\/script") + "\n</script>"


def data_url(kind: str, path: pathlib.Path) -> str:
    return "data:" + kind + ";base64," + base64.b64encode(path.read_bytes()).decode("ascii")


def source_hash(text: str) -> str:
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode() + "'"


def policy(html: str) -> str:
    scripts = re.findall(r"<script>(.*?)</script>", html, re.S)
    styles = re.findall(r"<style>(.*?)</style>", html, re.S)
    return ("default-src 'none'; script-src " + " ".join(map(source_hash, scripts)) +
            " 'wasm-unsafe-eval'; style-src " + " ".join(map(source_hash, styles)) +
            "; img-src data:; font-src data:; connect-src data:; object-src 'none'; base-uri 'none'; "
            "form-action 'none'")


def main() -> None:
    index, module, script, style, output = (pathlib.Path(a) for a in sys.argv[1:6])
    page = index.parent
    web = page.parent
    html = index.read_text(encoding="utf-8")
    css = style.read_text(encoding="utf-8")
    font_url = "url(font/dejavu-sans-mono-cp866.woff2)"
    assert font_url in css, "the style no longer names the font as expected"
    css = css.replace(font_url, "url(" + data_url(
        "font/woff2", web / "font" / "dejavu-sans-mono-cp866.woff2") + ")")
    replacements = {
        '<link rel="stylesheet" href="page.css">': "<style>\n" + css + "</style>",
        '<script src="glandiax.js"></script>': inline_script(module.read_text(encoding="utf-8")),
        '<script src="page.js"></script>': inline_script(script.read_text(encoding="utf-8")),
        'href="icons/glandiax.svg"': 'href="' + data_url(
            "image/svg+xml", web / "icons" / "glandiax.svg") + '"',
    }
    for tag, inlined in replacements.items():
        assert html.count(tag) == 1, "index.html no longer holds " + tag
        html = html.replace(tag, inlined)
    csp = re.compile(r'<meta http-equiv="Content-Security-Policy" content="[^"]*">')
    assert len(csp.findall(html)) == 1, "index.html no longer holds its policy"
    # The hashes are of the scripts and the style as inlined; the policy itself is in none.
    html = csp.sub(lambda _: '<meta http-equiv="Content-Security-Policy" content="' +
                   policy(html) + '">', html)
    output.write_text(html, encoding="utf-8")


if __name__ == "__main__":
    main()
