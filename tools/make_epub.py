#!/usr/bin/env python3
"""make_epub.py SOURCE OUT.epub [--stored]: packs the folder SOURCE (an
EPUB's files as they lie: mimetype, META-INF/, OEBPS/ ...) into an EPUB:
the mimetype entry first and stored, as the format asks, the rest deflated
(or stored with --stored), in name order, with a fixed time, so the same
sources always give the same bytes."""
import os
import sys
import zipfile


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    stored = "--stored" in sys.argv[1:]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    src, out = args
    names = []
    for folder, _, files in os.walk(src):
        for f in files:
            path = os.path.relpath(os.path.join(folder, f), src).replace(os.sep, "/")
            if path != "mimetype":
                names.append(path)
    with zipfile.ZipFile(out, "w") as z:
        def add(name, method):
            info = zipfile.ZipInfo(name, date_time=(2027, 1, 4, 0, 0, 0))
            info.compress_type = method
            with open(os.path.join(src, name), "rb") as f:
                z.writestr(info, f.read())
        add("mimetype", zipfile.ZIP_STORED)
        for name in sorted(names):
            add(name, zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED)
    return 0


if __name__ == "__main__":
    sys.exit(main())
