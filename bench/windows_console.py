#!/usr/bin/env python3
"""The Windows console build under wine beside the Linux terminal build, in
the same run and the same tmux: the time from a key to its change on the
screen (vermo's chapter menu, the bar moved by Down and Up), and the CPU
that each spends while the program waits at the menu (the program's
processes, with wine's console and server for the Windows one).
Usage: bench/windows_console.py [ROUNDS]   (after ./run vermo and ./run windows)
The same keys to cat in the same tmux give the floor of the measurement."""
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
BOOK = os.path.join(ROOT, "examples", "book")
PREFIX = os.path.join(ROOT, "build-windows", "wineprefix")
HZ = os.sysconf("SC_CLK_TCK")


def tmux(sock, *args):
    return subprocess.run(["tmux", "-L", sock, *args], capture_output=True, text=True).stdout


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])   # utime + stime


def descendants(pid):
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        try:
            with open(f"/proc/{p}/task/{p}/children") as f:
                todo += [int(c) for c in f.read().split()]
        except OSError:
            pass
    return out


def wineservers():
    found = []
    for d in os.listdir("/proc"):
        if not d.isdigit():
            continue
        try:
            cmd = open(f"/proc/{d}/cmdline", "rb").read()
            env = open(f"/proc/{d}/environ", "rb").read()
        except OSError:
            continue
        if b"wineserver" in cmd and b"WINEPREFIX=" + PREFIX.encode() in env:
            found.append(int(d))
    return found


def measure(name, command, rounds, ready="Use arrow keys to select chapter,", keys=("Down", "Up")):
    sock = f"bench-{name}-{os.getpid()}"
    tmux(sock, "new-session", "-d", "-s", "b", "-x", "80", "-y", "25", "-c", BOOK, command)
    try:
        for _ in range(200):
            if ready in tmux(sock, "capture-pane", "-p", "-t", "b"):
                break
            time.sleep(0.1)
        else:
            raise SystemExit(f"{name}: not ready")
        time.sleep(2)
        latencies = []
        for i in range(rounds):
            before = tmux(sock, "capture-pane", "-p", "-e", "-t", "b")
            start = time.perf_counter()
            tmux(sock, "send-keys", "-t", "b", keys[i % 2])
            while tmux(sock, "capture-pane", "-p", "-e", "-t", "b") == before:
                if time.perf_counter() - start > 5:
                    raise SystemExit(f"{name}: the key changed nothing")
            latencies.append((time.perf_counter() - start) * 1000)
            time.sleep(0.3)
        # CPU at the menu: five quiet seconds.
        pane = int(tmux(sock, "display-message", "-p", "-t", "b", "#{pane_pid}").strip())
        procs = descendants(pane) + (wineservers() if name == "wine" else [])
        time.sleep(1.5)
        t0, c0 = time.perf_counter(), sum(cpu_ticks(p) for p in procs)
        time.sleep(5)
        t1, c1 = time.perf_counter(), sum(cpu_ticks(p) for p in procs)
        return latencies, 100.0 * (c1 - c0) / HZ / (t1 - t0)
    finally:
        tmux(sock, "kill-server")


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    env = f"WINEPREFIX={PREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=winealsa.drv=d"
    runs = {
        "linux": f"TERM=xterm-256color {ROOT}/build/bin/vermo 2>/dev/null",
        "wine": f"{env} wine {ROOT}/build-windows/bin/vermo.exe 2>/dev/null",
    }
    results = {name: measure(name, cmd, rounds) for name, cmd in runs.items()}
    # The floor of the measurement itself: tmux showing what cat echoes.
    results["cat"] = measure("cat", "echo ready; cat", rounds, ready="ready", keys=("x", "y"))
    for name, (lat, cpu) in results.items():
        print(f"{name:6} key to screen: min {min(lat):6.1f} ms  median {statistics.median(lat):6.1f} ms"
              f"   CPU while waiting: {cpu:5.2f} % of a core")
    lw, ll = results["wine"][0], results["linux"][0]
    print(f"wine / linux key to screen: min {min(lw) / min(ll):.2f}  median "
          f"{statistics.median(lw) / statistics.median(ll):.2f}")


if __name__ == "__main__":
    main()
