#!/usr/bin/env python3
"""Writes a zip again so that the same files give the same bytes: its
entries in the order of their names, each with its DOS time only (no extra
field: CPack's holds the files' access and change times too), its mode
kept.  Usage: same_zip.py ZIP"""
import sys
import zipfile


def main():
    path = sys.argv[1]
    with zipfile.ZipFile(path) as z:
        entries = [(info, z.read(info)) for info in sorted(z.infolist(), key=lambda i: i.filename)]
    with zipfile.ZipFile(path, "w") as out:
        for info, data in entries:
            fresh = zipfile.ZipInfo(info.filename, info.date_time)
            fresh.external_attr = info.external_attr
            fresh.create_system = 3
            fresh.compress_type = zipfile.ZIP_STORED if info.is_dir() else zipfile.ZIP_DEFLATED
            out.writestr(fresh, data, compresslevel=9)


if __name__ == "__main__":
    main()
