#!/usr/bin/env python3
# Writes glandiax.html: index.html with its style, font, module (the .wasm inside it) and
# page script inlined, so that the page works opened straight from the file system.
# Usage: single_file.py INDEX_HTML MODULE_JS OUTPUT_HTML
import base64
import pathlib
import sys


def inline_script(code: str) -> str:
    # A literal "</script" inside the code would end the element early.
    return "<script>\n" + code.replace("</script", "<\\/script") + "\n</script>"


def main() -> None:
    index, module, output = (pathlib.Path(a) for a in sys.argv[1:4])
    page = index.parent
    font_dir = page.parent / "font"
    html = index.read_text(encoding="utf-8")
    css = (page / "page.css").read_text(encoding="utf-8")
    font = font_dir / "dejavu-sans-mono-cp866.woff2"
    data = base64.b64encode(font.read_bytes()).decode("ascii")
    font_url = "url(font/dejavu-sans-mono-cp866.woff2)"
    assert font_url in css, "the style no longer names the font as expected"
    css = css.replace(font_url, "url(data:font/woff2;base64," + data + ")")
    replacements = {
        '<link rel="stylesheet" href="page.css">': "<style>\n" + css + "</style>",
        '<script src="glandiax.js"></script>': inline_script(module.read_text(encoding="utf-8")),
        '<script src="page.js"></script>': inline_script(
            (page / "page.js").read_text(encoding="utf-8")),
    }
    for tag, inlined in replacements.items():
        assert html.count(tag) == 1, "index.html no longer holds " + tag
        html = html.replace(tag, inlined)
    output.write_text(html, encoding="utf-8")


if __name__ == "__main__":
    main()
