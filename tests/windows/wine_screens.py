#!/usr/bin/env python3
"""The Windows programs under wine, each in a tmux terminal of 80 x 25: for
each case the keys are typed, and the screen must come to what the headless
runner shows for the same keys (blinking cells may show either phase).
Usage: wine_screens.py WINDOWS_BIN_DIR HEADLESS [CASE-NAME-PART]"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unicodedata

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SAMPLE = os.path.join(ROOT, "examples", "book")
# The books that are one file, handed to vermo.exe by name (as a file
# dropped on it is).
BOOK_FILES = {"text file": os.path.join(ROOT, "examples", "texts", "lamplighter.txt"),
              "epub": os.path.join(ROOT, "examples", "harbour.epub")}
# UTF-8 chapters in Cyrillic, Greek, Czech and Chinese.
SCRIPTS = os.path.join(ROOT, "tests", "support", "scripts_book")

# name, program, book folder (None: an empty folder; or a key of
# BOOK_FILES: that file in it, named on the command line), keys (the headless
# runner's script; each token is typed in turn), the exit status the run
# ends with (None: still running), a check of PRINTER.TXT.
CASES = [
    ("fretlark's first screen", "fretlark", None, "", None, False),
    ("a lesson's page", "fretlark", None, '"ada" Enter Space Space Space Space "1"', None, False),
    ("melodeck's first screen", "melodeck", None, "", None, False),
    ("melodeck's notes", "melodeck", None, '"n" "3" "5" "8"', None, False),
    ("vermo's menu", "vermo", "sample", "", None, False),
    ("a chapter", "vermo", "sample", "Down Down Enter PgDn", None, False),
    ("a search", "vermo", "sample", 'Down Down Enter "S" "(day 365)" Enter', None, False),
    ("a search typed with letters beyond ASCII", "vermo", "sample",
     'Down Down Down Down Enter "S" "caf\u00e9" Enter', None, False),
    ("a print to PRINTER.TXT", "vermo", "sample", 'Down Down Down Enter "p" "y"', None, True),
    ("a reserved device name in BOOK.CFG", "vermo", "devices", "Enter", None, False),
    ("a device name with an extension", "vermo", "devices", "Down Enter", None, False),
    # A paste of more than 64 characters takes the console two reads.
    ("a paste of 64 characters", "vermo", "sample", 'Down Down Enter "S" "%s"' % ("abcdefghij" * 7)[:64], None, False),
    ("a paste of 65 characters", "vermo", "sample", 'Down Down Enter "S" "%s"' % ("abcdefghij" * 7)[:65], None, False),
    ("Ctrl-C", "melodeck", None, "Ctrl-C", 130, False),
    ("Ctrl-C as vermo's key (Ctrl-Q Ctrl-C: End)", "vermo", "sample", "Down Down Enter Ctrl-Q Ctrl-C", None, False),
    ("the end", "vermo", "sample", "Esc", 0, False),
    ("vermo.exe FILE: a text file's menu", "vermo", "text file", "", None, False),
    ("vermo.exe FILE: an EPUB's chapter", "vermo", "epub", "Down Enter", None, False),
    ("melodeck's farewell", "melodeck", None, '"n" "q"', 0, False),
    # A menu and chapters in every script the console draws (a wide
    # character over two cells, a line of them wrapped by width), and a
    # search typed in Cyrillic.
    ("the menu of a book in four scripts", "vermo", "scripts", "", None, False),
    ("a Russian chapter", "vermo", "scripts", "Enter", None, False),
    ("a Greek chapter", "vermo", "scripts", "Down Enter", None, False),
    ("a Czech chapter", "vermo", "scripts", "Down Down Enter", None, False),
    ("a Chinese chapter", "vermo", "scripts", "Down Down Down Enter", None, False),
    ("a search typed in Cyrillic", "vermo", "scripts", 'Enter "S" "\u0432\u0435\u0447\u0435\u0440"', None, False),
    ("a search typed in Cyrillic, found", "vermo", "scripts", 'Enter "S" "\u0432\u0435\u0447\u0435\u0440" Enter', None, False),
]

# tmux's names of the keys the runner's scripts name.
TMUX_KEYS = {"Enter": "Enter", "Esc": "Escape", "Space": "Space", "Tab": "Tab", "Backspace": "BSpace",
             "Up": "Up", "Down": "Down", "Left": "Left", "Right": "Right", "Home": "Home", "End": "End",
             "PgUp": "PPage", "PgDn": "NPage", "Ins": "IC", "Del": "DC", "Ctrl-C": "C-c", "Ctrl-Q": "C-q"}
TMUX_KEYS.update({f"F{n}": f"F{n}" for n in range(1, 11)})


def tokens(script):
    out, i = [], 0
    while i < len(script):
        if script[i] == " ":
            i += 1
        elif script[i] == '"':
            j = script.index('"', i + 1)
            out.append(("text", script[i + 1:j]))
            i = j + 1
        else:
            j = script.find(" ", i)
            j = len(script) if j < 0 else j
            out.append(("key", script[i:j]))
            i = j
    return out


def book(kind, work):
    """The case's book folder: the sample book, or one whose first two
    chapters are named by device names."""
    folder = os.path.join(work, "book")
    if kind is None or kind in BOOK_FILES:
        os.makedirs(folder)
        if kind in BOOK_FILES:
            shutil.copy(BOOK_FILES[kind], folder)
        return folder
    shutil.copytree(SCRIPTS if kind == "scripts" else SAMPLE, folder)
    if kind == "devices":
        cfg = os.path.join(folder, "BOOK.CFG")
        with open(cfg, "rb") as f:
            text = f.read()
        text = text.replace(b"about.txt", b"NUL", 1).replace(b"keys.txt", b"con.txt", 1)
        with open(cfg, "wb") as f:
            f.write(text)
    return folder


def headless(runner, prog, folder, keys, work, file=None):
    screen, attrs, printer = (os.path.join(work, n) for n in ("screen", "attrs", "printer"))
    where = ["--book", os.path.join(folder, file)] if file else ["--dir", folder]
    r = subprocess.run([runner, prog, *where, "--keys", keys, "--settle", "8000", "--screen", screen,
                        "--attrs", attrs, "--printer", printer], capture_output=True, timeout=120)
    rows = open(screen, encoding="utf-8").read().split("\n")
    last = rows[-26:-1] if rows[-1] == "" else rows[-25:]
    colours = open(attrs).read().split("\n")
    colours = colours[-26:-1] if colours[-1] == "" else colours[-25:]
    # A blinking cell: its background digit is 8 or more.
    blink = [[int(line[2 * c + 1], 16) >= 8 for c in range(80)] for line in colours]
    return r.returncode, last, blink, open(printer, "rb").read()


def columns(line):
    """A row's 80 columns: a wide character in the first of its two (the
    second holds ""), a combining mark with the character before it."""
    out = []
    for ch in line:
        if unicodedata.combining(ch) and out:
            out[-1] += ch
        elif unicodedata.east_asian_width(ch) in "WF":
            out += [ch, ""]
        else:
            out.append(ch)
    return (out + [" "] * 80)[:80]


def masked(rows, blink):
    out = []
    for r in range(25):
        line = columns(rows[r] if r < len(rows) else "")
        out.append("".join("~" if blink[r][c] else line[c] for c in range(80)).rstrip())
    return out


class Tmux:
    def __init__(self, name):
        self.socket = f"wine-{os.getpid()}-{name}"

    def __call__(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket, *args], capture_output=True, text=True, check=check)

    def screen(self, joined=False):
        # Joined: a line that wrapped is one line again.  The zero-width
        # space that wine's console writes in a wide character's second
        # cell is the terminal's column of that character.
        text = self("capture-pane", "-p", *(["-J"] if joined else []), "-t", "w").stdout
        return text.replace("\u200b", "").split("\n")

    def close(self):
        self("kill-server", check=False)


def run_case(bin_dir, runner, case, wine_env):
    name, prog, kind, keys, status, printed = case
    work = tempfile.mkdtemp(prefix="wine-screens-")
    tmux = Tmux(str(abs(hash(name))))
    try:
        folder = book(kind, work)
        file = os.path.basename(BOOK_FILES[kind]) if kind in BOOK_FILES else None
        code, want_rows, blink, want_printer = headless(runner, prog, folder, keys, work, file)
        want = masked(want_rows, blink)
        exe = os.path.join(bin_dir, prog + ".exe")
        arg = (f" book/{file}" if file else " book") if prog == "vermo" else ""
        env = " ".join(f"{k}={v}" for k, v in wine_env.items())
        tmux("new-session", "-d", "-s", "w", "-x", "80", "-y", "25", "-c", work,
             f"{env} wine {exe}{arg} 2>{work}/stderr; echo EXITED $?; sleep 60")
        tmux("set-option", "-t", "w", "remain-on-exit", "on")
        # The program's first screen, then each key once the one before has
        # had time to act.
        time.sleep(4)
        for kind_, tok in tokens(keys):
            if kind_ == "text":
                tmux("send-keys", "-t", "w", "-l", tok)
            else:
                tmux("send-keys", "-t", "w", TMUX_KEYS[tok])
            time.sleep(0.6)
        deadline = time.time() + 20
        if status is not None:
            # wine leaves the terminal's cursor where it last drew, so the
            # shell's line may land anywhere on the screen.
            while time.time() < deadline and not any("EXITED" in l for l in tmux.screen(True)):
                time.sleep(0.2)
            lines = tmux.screen(True)
            # The headless runner has no Ctrl-C end: that is the terminal's
            # and the console's.
            if code != status and "Ctrl-C" not in keys:
                return f"the headless run ended with {code}, not {status}"
            if not any(f"EXITED {status}" in l for l in lines):
                return f"wanted EXITED {status}, the terminal shows:\n" + "\n".join(lines)
            # What stays above the shell's line: the rows of the last screen
            # in use, as on Linux, or nothing after a Ctrl-C.
            used = [] if "Ctrl-C" in keys else want
            while used and not used[-1]:
                used = used[:-1]
            rows = tmux.screen()
            left = rows[:next((i for i, l in enumerate(rows) if l.startswith("EXITED")), len(rows))]
            if [l.rstrip() for l in left] != used:
                return "the terminal keeps:\n" + "\n".join(left) + "\nnot:\n" + "\n".join(used)
            return None
        got = []
        while time.time() < deadline:
            got = masked(tmux.screen()[:25], blink)
            if got == want:
                break
            time.sleep(0.3)
        if got != want:
            diff = [f"row {r + 1:2}: want |{want[r]}|\n        got  |{got[r] if r < len(got) else ''}|"
                    for r in range(25) if r >= len(got) or got[r] != want[r]]
            return "the screens differ:\n" + "\n".join(diff)
        if printed:
            path = os.path.join(work, "PRINTER.TXT")
            for _ in range(50):
                if os.path.exists(path) and os.path.getsize(path) >= len(want_printer):
                    break
                time.sleep(0.2)
            got_text = open(path, "rb").read() if os.path.exists(path) else b""
            want_text = want_printer.decode("cp437").encode("utf-8")
            if not want_printer or got_text != want_text:
                return f"PRINTER.TXT holds {len(got_text)} bytes, not the {len(want_text)} of the job as UTF-8"
        return None
    finally:
        tmux.close()
        shutil.rmtree(work, ignore_errors=True)


def main():
    bin_dir, runner = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    only = sys.argv[3] if len(sys.argv) > 3 else ""
    wine_env = {"WINEPREFIX": os.environ["WINEPREFIX"], "WINEDEBUG": "-all",
                # No sound device: the programs keep the same timing, silently.
                "WINEDLLOVERRIDES": "winealsa.drv=d"}
    failed = 0
    for case in CASES:
        if only not in case[0]:
            continue
        why = run_case(bin_dir, runner, case, wine_env)
        print(("FAIL " if why else "ok   ") + case[0])
        if why:
            print(why)
            failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
