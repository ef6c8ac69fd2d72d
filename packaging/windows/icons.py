#!/usr/bin/env python3
"""Writes a program's Windows icon from its SVG (the one the Linux menus
show): rendered by rsvg-convert at 16, 24, 32, 48 and 256 pixels, each
image kept as PNG inside the .ico, as Windows has read them since Vista.
Usage: icons.py PROGRAM.svg PROGRAM.ico"""
import struct
import subprocess
import sys

SIZES = (16, 24, 32, 48, 256)


def main():
    svg, out = sys.argv[1], sys.argv[2]
    images = [subprocess.run(["rsvg-convert", "-w", str(n), "-h", str(n), "-f", "png", svg],
                             check=True, capture_output=True).stdout for n in SIZES]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, png in zip(SIZES, images):
        # 256 is written as 0 in the directory's byte.
        data += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    with open(out, "wb") as f:
        f.write(data + b"".join(images))


if __name__ == "__main__":
    main()
