#!/usr/bin/env python3
"""layers.py SOURCE_DIR: every include between console/'s folders runs down.

The layers, bottom to top: clock, screen, keys, platform, files, sound, the
public header at console/'s top (console.h), host; then the hosts (linux, windows, web,
virtual), which may include any layer but never one another.  A layer's
public header at the top (files.h for files/, sound.h for sound/) is that
layer's own.  Prints each
include that runs up, and fails when there is one."""
import os
import re
import sys

LAYERS = ["clock", "screen", "keys", "platform", "files", "sound", "(top)", "host"]
HOSTS = {"linux", "windows", "web", "virtual"}
INCLUDE = re.compile(r'\s*#\s*include\s+"console/([^"]+)"')


def folder(path):
    parts = path.split("/")
    if len(parts) > 1:
        return parts[0]
    name = os.path.splitext(parts[0])[0]
    return name if name in LAYERS else "(top)"


def runs_up(src, dst):
    if src == dst:
        return False
    if src in HOSTS:
        return dst in HOSTS
    if dst in HOSTS or src not in LAYERS or dst not in LAYERS:
        return True   # a layer including a host, or a folder of no known layer
    return LAYERS.index(dst) > LAYERS.index(src)


def main():
    console = os.path.join(sys.argv[1], "console")
    found = []
    for d, _, files in os.walk(console):
        for f in sorted(files):
            if not f.endswith((".h", ".cpp")):
                continue
            path = os.path.join(d, f)
            rel = os.path.relpath(path, console)
            with open(path, encoding="utf-8", errors="replace") as text:
                for n, line in enumerate(text, 1):
                    m = INCLUDE.match(line)
                    if m and runs_up(folder(rel), folder(m.group(1))):
                        found.append(f"console/{rel}:{n}: includes console/{m.group(1)}")
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} includes run up the layers")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
