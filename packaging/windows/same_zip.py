#!/usr/bin/env python3
"""Writes a zip again so that the same files give the same bytes: its
entries in the order of their names, each with its time (in UTC) only,
with no extra field (CPack's holds the files' access and change times
too), its mode kept.  Usage: same_zip.py ZIP"""
import struct
import sys
import time
import zipfile


def utc_time(info):
    """The entry's time as UTC, from its extended timestamp field when it
    has one (the DOS time is the packer's local time)."""
    extra = info.extra
    while len(extra) >= 4:
        kind, size = struct.unpack("<HH", extra[:4])
        field = extra[4:4 + size]
        if kind == 0x5455 and size >= 5 and field[0] & 1:
            return time.gmtime(struct.unpack("<I", field[1:5])[0])[:6]
        extra = extra[4 + size:]
    return info.date_time


def main():
    path = sys.argv[1]
    with zipfile.ZipFile(path) as z:
        entries = [(info, z.read(info)) for info in sorted(z.infolist(), key=lambda i: i.filename)]
    with zipfile.ZipFile(path, "w") as out:
        for info, data in entries:
            fresh = zipfile.ZipInfo(info.filename, utc_time(info))
            fresh.external_attr = info.external_attr
            fresh.create_system = 3
            fresh.compress_type = zipfile.ZIP_STORED if info.is_dir() else zipfile.ZIP_DEFLATED
            out.writestr(fresh, data, compresslevel=9)


if __name__ == "__main__":
    main()
