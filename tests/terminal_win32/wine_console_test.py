#!/usr/bin/env python3
"""The Windows build on a real console: Wine's console on a terminal, in a tmux
pane 80 columns wide, read back from what tmux rendered.

usage: wine_console_test.py --tmux TMUX --wine WINE --tool TALLOWMERE_EXE

Each run happens in a shell that writes the tool's exit status to a file and
then sleeps, so the pane stays alive after the tool ends: a dead pane (even with
remain-on-exit) reports its cursor as hidden whatever the program left, which
would hide the one thing checked there.
"""

import argparse
import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import time

WIDTH = 80
HEIGHT = 50

# Console colours as tmux reports them: 0-7 the normal colours, 8-15 the bright
# ones, None the terminal's default.
GREEN = 2
MAGENTA = 5
BRIGHT_RED = 9
BRIGHT_YELLOW = 11
DEFAULT = None

BANNER = [
    "Quillfen Utility v1.0",
    "Written by Quillfen Works, 2026",
    "------------ mailto: quillfen@example.org ------------",
]
ERROR_CODES_HEADING = "<******************** Error codes *******************>"
INFORMATION_HEADING = "<***************** Some information *****************>"
ERROR_CODE_ROWS = [
    ("01: ", "Specified file was not recognized by extractor as valid RAS file."),
    ("02: ", "File is not found by program."),
    ("03: ", "Directory cannot be created. Disk may be full or write protected."),
    ("xx: ", "Other damned Vantro errors."),
]

# Large enough that reading it under Wine takes seconds, so the running tool can
# be looked at; sparse, so it costs no disk.
BIG_ARCHIVE_SIZE = 512 << 20

SGR = re.compile(r"\x1b\[([0-9;:]*)m")
OTHER_ESCAPE = re.compile(r"\x1b(\[[0-9;?]*[A-Za-z]|\][^\x07]*\x07|.)")


class Failures:
    def __init__(self):
        self.messages = []

    def check(self, condition, message):
        if not condition:
            self.messages.append(message)
        return condition


def apply_sgr(colour, params):
    codes = [int(p) if p.isdigit() else 0 for p in params.replace(":", ";").split(";")]
    i = 0
    while i < len(codes):
        code = codes[i]
        if code in (0, 39):
            colour = DEFAULT
        elif 30 <= code <= 37:
            colour = code - 30
        elif 90 <= code <= 97:
            colour = code - 90 + 8
        elif code == 38 and i + 2 < len(codes) and codes[i + 1] == 5:
            colour = codes[i + 2]
            i += 2
        elif code == 38 and i + 4 < len(codes) and codes[i + 1] == 2:
            colour = ("rgb", codes[i + 2], codes[i + 3], codes[i + 4])
            i += 4
        i += 1
    return colour


def parse_cells(captured):
    """Rows of (character, text colour) from `capture-pane -e` output, whose
    colour changes carry over from one row to the next."""
    rows, row, colour, i = [], [], DEFAULT, 0
    while i < len(captured):
        if captured[i] == "\x1b":
            sgr = SGR.match(captured, i)
            if sgr:
                colour = apply_sgr(colour, sgr.group(1))
                i = sgr.end()
                continue
            other = OTHER_ESCAPE.match(captured, i)
            i = other.end() if other else i + 1
            continue
        if captured[i] == "\n":
            rows.append(row)
            row = []
        else:
            row.append((captured[i], colour))
        i += 1
    if row:
        rows.append(row)
    return rows


def row_text(row):
    return "".join(c for c, _ in row).rstrip()


def find_row(rows, text):
    for number, row in enumerate(rows):
        if row_text(row).strip() == text:
            return number
    return None


def colours_of(row, start=0, end=None):
    """The colours of the visible characters of row[start:end]."""
    return {colour for c, colour in row[start:end] if not c.isspace()}


class Pane:
    """One tmux server of its own, with one pane running a command."""

    def __init__(self, tmux, work_dir):
        self.tmux = tmux
        self.socket = os.path.join(work_dir, "tmux.sock")
        self.status_file = os.path.join(work_dir, "status")

    def _tmux(self, *args):
        return subprocess.run([self.tmux, "-S", self.socket, *args], check=True,
                              capture_output=True, text=True).stdout

    def start(self, command, cwd):
        if os.path.exists(self.status_file):
            os.remove(self.status_file)
        # A Ctrl+C meant for the tool must not end the shell that records its status.
        script = ("trap : INT; " + " ".join(shlex.quote(a) for a in command) +
                  "; echo $? > " + shlex.quote(self.status_file) + "; exec sleep 600")
        self._tmux("-f", "/dev/null", "new-session", "-d", "-x", str(WIDTH), "-y", str(HEIGHT),
                   "-c", cwd, "sh -c " + shlex.quote(script))
        self._tmux("set-option", "-g", "remain-on-exit", "on")

    def query(self, format_string):
        return self._tmux("display-message", "-p", format_string).rstrip("\n")

    def title(self):
        return self.query("#{pane_title}")

    def cursor_visible(self):
        return self.query("#{cursor_flag}") == "1"

    def screen(self):
        return self._tmux("capture-pane", "-e", "-p", "-S", "-")

    def screen_if_any(self):
        try:
            return self.screen()
        except subprocess.CalledProcessError:
            return "(no pane)"

    def send_keys(self, *keys):
        self._tmux("send-keys", *keys)

    def ended(self):
        return os.path.exists(self.status_file) and os.path.getsize(self.status_file) > 0

    def exit_status(self):
        with open(self.status_file) as f:
            return int(f.read().strip())

    def wait_for_end(self, timeout):
        deadline = time.monotonic() + timeout
        while not self.ended():
            if time.monotonic() > deadline:
                raise TimeoutError("the tool did not end within %d s:\n%s" % (timeout, self.screen()))
            time.sleep(0.05)

    def wait_until_running(self, timeout, marker):
        """Waits until `marker` is on screen while the tool still runs; returns
        the cursor state and title seen then, or None when the tool ended first."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.ended():
                return None
            if marker in self.screen():
                visible, title = self.cursor_visible(), self.title()
                if not self.ended():
                    return visible, title
            time.sleep(0.05)
        raise TimeoutError("no %r within %d s:\n%s" % (marker, timeout, self.screen()))

    def close(self):
        subprocess.run([self.tmux, "-S", self.socket, "kill-server"], capture_output=True)


def check_centred(failures, rows, text, colour):
    number = find_row(rows, text)
    if not failures.check(number is not None, "no row %r" % text):
        return
    row = rows[number]
    indent = len(row_text(row)) - len(row_text(row).lstrip())
    failures.check(indent == (WIDTH - len(text)) // 2,
                   "%r starts at column %d, not %d" % (text, indent, (WIDTH - len(text)) // 2))
    failures.check(colours_of(row) == {colour},
                   "%r is in colours %s, not %s" % (text, colours_of(row), colour))


def check_banner(failures, rows):
    for line in BANNER:
        check_centred(failures, rows, line, GREEN)
    last = find_row(rows, BANNER[-1])
    if last is not None:
        failures.check(last + 1 < len(rows) and row_text(rows[last + 1]) == "",
                       "no blank row after the banner")


def check_after_end(failures, pane, name, expected_title, expected_status=0):
    failures.check(pane.exit_status() == expected_status,
                   "%s: exit status %d, not %d" % (name, pane.exit_status(), expected_status))
    failures.check(pane.cursor_visible(), "%s: cursor still hidden after the end" % name)
    failures.check(pane.title() == expected_title,
                   "%s: title %r, not %r" % (name, pane.title(), expected_title))


def usage_screen(pane, args, failures, work_dir):
    pane.start([args.wine, args.tool], work_dir)
    pane.wait_for_end(120)
    rows = parse_cells(pane.screen())
    check_banner(failures, rows)
    check_centred(failures, rows, ERROR_CODES_HEADING, GREEN)
    check_centred(failures, rows, INFORMATION_HEADING, GREEN)
    for label, description in ERROR_CODE_ROWS:
        number = find_row(rows, label + description)
        if not failures.check(number is not None, "no row %r" % (label + description)):
            continue
        row = rows[number]
        failures.check(colours_of(row, 0, len(label)) == {BRIGHT_YELLOW},
                       "label %r in %s" % (label, colours_of(row, 0, len(label))))
        failures.check(colours_of(row, len(label)) == {DEFAULT},
                       "description of %r in %s" % (label, colours_of(row, len(label))))
    for author_line in ("Quillfen Works", "quillfen@example.org"):
        number = find_row(rows, author_line)
        if failures.check(number is not None, "no row %r" % author_line):
            failures.check(colours_of(rows[number]) == {MAGENTA},
                           "%r in %s" % (author_line, colours_of(rows[number])))
    check_after_end(failures, pane, "usage", "Quillfen")


def coded_error(pane, args, failures, work_dir):
    pane.start([args.wine, args.tool, "music.txt"], work_dir)
    pane.wait_for_end(120)
    rows = parse_cells(pane.screen())
    check_banner(failures, rows)
    for text in ("Error (01):", "File is not valid RAS file! - music.txt"):
        number = find_row(rows, text)
        if failures.check(number is not None, "no row %r" % text):
            failures.check(colours_of(rows[number]) == {BRIGHT_RED},
                           "%r in %s" % (text, colours_of(rows[number])))
    check_after_end(failures, pane, "error 01", "Quillfen", expected_status=2)


def hostile_name(pane, args, failures, work_dir):
    # A name that would retitle the window: on the console its control
    # characters show as '?', and the title stays the tool's. The blank makes
    # Wine quote the argument, in which control characters split nothing.
    pane.start([args.wine, args.tool, "my x\x1b]2;PWNED\x07.ras"], work_dir)
    pane.wait_for_end(120)
    rows = parse_cells(pane.screen())
    failures.check(find_row(rows, "File is not found. - my x?]2;PWNED?.ras") is not None,
                   "hostile name: the name is not shown escaped")
    check_after_end(failures, pane, "hostile name", "Quillfen", expected_status=2)


def make_big_archive(work_dir):
    path = os.path.join(work_dir, "zeros.ras")
    with open(path, "wb") as f:
        f.truncate(BIG_ARCHIVE_SIZE)
    return "zeros.ras"


def running_extraction(pane, args, failures, work_dir):
    archive = make_big_archive(work_dir)
    pane.start([args.wine, args.tool, archive], work_dir)
    seen = pane.wait_until_running(120, "Reading archive " + archive)
    if failures.check(seen is not None, "extraction: ended before it could be seen running"):
        visible, title = seen
        failures.check(not visible, "extraction: cursor visible while the tool runs")
        # Opening the archive takes no time: the scan may have set its title
        # before the pane is first seen.
        failures.check(title == "Quillfen" or title.startswith("Quillfen - Searching [position "),
                       "extraction: title %r while running" % title)
    pane.wait_for_end(300)
    rows = parse_cells(pane.screen())
    check_banner(failures, rows)
    check_centred(failures, rows, "Total 0 files extracted. About 0 kb total size.", GREEN)
    check_after_end(failures, pane, "extraction",
                    "Quillfen - Searching [position %d from %d]" %
                    (BIG_ARCHIVE_SIZE - 1, BIG_ARCHIVE_SIZE))


def interrupted_extraction(pane, args, failures, work_dir):
    archive = make_big_archive(work_dir)
    pane.start([args.wine, args.tool, archive], work_dir)
    seen = pane.wait_until_running(120, "Reading archive " + archive)
    if not failures.check(seen is not None and not seen[0],
                          "Ctrl+C: the tool was not seen running with its cursor hidden"):
        return
    pane.send_keys("C-c")
    pane.wait_for_end(60)
    screen = pane.screen()
    failures.check("Total " not in screen,
                   "Ctrl+C: the extraction ran to its end, so the key proved nothing")
    failures.check(pane.cursor_visible(), "Ctrl+C: cursor left hidden")


def small_wave_archive(path):
    """Junk, one RIFF WAVE file of 144 bytes, junk; returns the wave's bytes."""
    samples = bytes(range(100))
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, 8000, 8000, 1, 8)
    wave = b"RIFF" + struct.pack("<I", 4 + len(fmt) + 8 + len(samples)) + b"WAVE" + fmt
    wave += b"data" + struct.pack("<I", len(samples)) + samples
    with open(path, "wb") as f:
        f.write(b"junk" + wave + b"tail")
    return wave


def names_outside_the_code_page(pane, args, failures, work_dir):
    """Cyrillic, CJK and accented names are found, written and shown as typed,
    whatever the ANSI code page spells."""
    # No blank: Wine would quote the argument and double the backslash before
    # its closing quote, which the tool keeps.
    folder = "Музыка-é"
    os.mkdir(os.path.join(work_dir, folder))
    wave = small_wave_archive(os.path.join(work_dir, folder, "音楽.ras"))
    archive = folder + "\\音楽.ras"
    out = folder + "\\出力\\"
    pane.start([args.wine, args.tool, archive, out], work_dir)
    pane.wait_for_end(120)
    rows = parse_cells(pane.screen())
    check_banner(failures, rows)
    for text in ("Reading archive %s... Done, loaded 0 kb." % archive,
                 "Writing wave file to %swave1.wav... Done, 0 kb." % out):
        failures.check(find_row(rows, text) is not None, "no row %r" % text)
    written = os.path.join(work_dir, folder, "出力", "wave1.wav")
    if failures.check(os.path.exists(written), "no wave at %s" % written):
        with open(written, "rb") as f:
            failures.check(f.read() == wave, "the wave's bytes differ")
    check_after_end(failures, pane, "names", "Quillfen - Searching [position %d from %d]" %
                    (len(wave) + 7, len(wave) + 8))


CASES = [usage_screen, coded_error, hostile_name, running_extraction, interrupted_extraction,
         names_outside_the_code_page]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tmux", required=True)
    parser.add_argument("--wine", required=True)
    parser.add_argument("--tool", required=True)
    args = parser.parse_args()
    os.environ.setdefault("WINEDEBUG", "-all")

    failed = False
    for case in CASES:
        work_dir = tempfile.mkdtemp(prefix="tallowmere-terminal-")
        pane = Pane(args.tmux, work_dir)
        failures = Failures()
        try:
            case(pane, args, failures, work_dir)
        except (TimeoutError, subprocess.CalledProcessError, OSError, ValueError) as error:
            failures.check(False, "%s: %s" % (type(error).__name__, error))
        finally:
            screen = pane.screen_if_any() if failures.messages else ""
            pane.close()
        if failures.messages:
            failed = True
            print("FAILED %s (files kept in %s)" % (case.__name__, work_dir))
            for message in failures.messages:
                print("  " + message)
            print("  pane:\n" + screen)
        else:
            print("ok %s" % case.__name__)
            shutil.rmtree(work_dir, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
