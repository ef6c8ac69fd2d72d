#!/usr/bin/env python3
"""tools/web_single_file.py SITE OUT: the web page in SITE (build-web/site)
as one HTML file OUT that runs from the disc (a file:// address) with
nothing beside it: the style sheet and the scripts inline, the programs'
module, the synthesiser and the audio worklet as window.pcEmbedded (the
binary files in base64), which the page takes in place of fetching them.
The manifest is left out: a page on the disc is not installed."""
import base64
import json
import pathlib
import re
import sys

EMBEDDED = ["programs.wasm", "synth.wasm", "synth-worklet.js"]


def inline_script(text):
    # A "</script" inside the text would end the element early.
    return "<script>\n" + text.replace("</script", "<\\/script") + "\n</script>"


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: tools/web_single_file.py SITE OUT")
    site, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    html = (site / "index.html").read_text(encoding="utf-8")
    embedded = {}
    for name in EMBEDDED:
        data = (site / name).read_bytes()
        embedded[name] = data.decode("utf-8") if name.endswith(".js") else base64.b64encode(data).decode("ascii")
    html = re.sub(r'<link rel="manifest"[^>]*>\n?', "", html)
    html = re.sub(r'<link rel="stylesheet" href="([^"]+)">',
                  lambda m: "<style>\n" + (site / m.group(1)).read_text(encoding="utf-8") + "</style>", html)
    first = True

    def script(m):
        nonlocal first
        text = inline_script((site / m.group(1)).read_text(encoding="utf-8"))
        if first:
            first = False
            text = inline_script("window.pcEmbedded = " + json.dumps(embedded) + ";") + "\n" + text
        return text

    html = re.sub(r'<script src="([^"]+)"></script>', script, html)
    out.write_text(html, encoding="utf-8")


main()
