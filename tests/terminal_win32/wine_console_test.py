#!/usr/bin/env python3
"""The Windows build on a real console: Wine's console on a terminal, in a tmux
pane 80 columns wide, read back from what tmux rendered.

usage: wine_console_test.py --tmux TMUX --wine WINE --tool TALLOWMERE_EXE
                            [--xvfb XVFB --xdotool XDOTOOL] [unittest names...]

ExplorerStartTest starts the tool in a console window of its own, which Wine
shows on an X display: Xvfb gives it one, xdotool presses its key.

The pane's shell outlives the tool (see ToolPane): a dead pane reports its
cursor as hidden whatever the program left, which would hide the one thing
checked there.
"""

import argparse
import os
import struct
import subprocess
import sys
import tempfile
import time
import unittest
from typing import List, Optional, Tuple

# Keeps the source tree free of __pycache__ folders.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from python_test_support import (BANNER, BRIGHT_RED, BRIGHT_YELLOW, DEFAULT,  # noqa: E402
                                 ERROR_CODES, GREEN, HEADINGS, MAGENTA, TITLE, FinishedRun, Row,
                                 TmuxServer, ToolPane, centred_column, progress_title, rows_showing,
                                 run_once, run_unittest, screen_text, wait_until, wave_of,
                                 waves_in_order)

HEIGHT = 50

# Wine starts slowly on a loaded machine: every wait for the tool is long.
START_SECONDS = 120
END_SECONDS = 300

TMUX = ""
TOOL: List[str] = []  # Wine, then the .exe
XVFB = ""
XDOTOOL = ""

# How long a window that waits for a key is watched before the key is sent.
HOLD_SECONDS = 5

# Large enough that reading it under Wine takes seconds, so the running tool can
# be looked at; sparse, so it costs no disk.
BIG_ARCHIVE_SIZE = 512 << 20


def run_to_end(args: List[str], workdir: str) -> FinishedRun:
    return run_once(TMUX, TOOL, args, workdir, HEIGHT, START_SECONDS)


def first_row(rows: List[Row], text: str) -> Optional[Row]:
    found = rows_showing(rows, text)
    return found[0] if found else None


def wait_until_running(pane: ToolPane, marker: str) -> Optional[Tuple[bool, str]]:
    """Waits until `marker` is on screen while the tool still runs; returns
    the cursor state and title seen then, or None when the tool ended first."""
    def seen():
        if pane.ended_status() is not None:
            return "ended"
        if marker not in screen_text(pane.rows()):
            return None
        state = pane.state()
        return "ended" if pane.ended_status() is not None else state
    state = wait_until(seen, repr(marker), lambda: screen_text(pane.rows()), START_SECONDS)
    return None if state == "ended" else (state.cursor_visible, state.title)


def make_big_archive(workdir: str) -> str:
    with open(os.path.join(workdir, "zeros.ras"), "wb") as f:
        f.truncate(BIG_ARCHIVE_SIZE)
    return "zeros.ras"


def small_wave_archive(path: str) -> bytes:
    """Junk, one RIFF WAVE file of 144 bytes, junk; returns the wave's bytes."""
    samples = bytes(range(100))
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, 8000, 8000, 1, 8)
    wave = b"RIFF" + struct.pack("<I", 4 + len(fmt) + 8 + len(samples)) + b"WAVE" + fmt
    wave += b"data" + struct.pack("<I", len(samples)) + samples
    with open(path, "wb") as f:
        f.write(b"junk" + wave + b"tail")
    return wave


class WineConsoleTest(unittest.TestCase):
    """A fresh folder per test."""

    def setUp(self) -> None:
        folder = tempfile.TemporaryDirectory(prefix="tallowmere-terminal-")
        self.addCleanup(folder.cleanup)
        self.workdir = folder.name

    def row(self, rows: List[Row], text: str) -> Row:
        """The first row that shows `text`; the test fails without one."""
        row = first_row(rows, text)
        if row is None:
            self.fail(f"no row {text!r}; screen:\n{screen_text(rows).rstrip()}")
        return row

    def assert_centred(self, rows: List[Row], text: str, colour) -> None:
        row = self.row(rows, text)
        self.assertEqual(row.first_column(), centred_column(text), f"{text!r} is not centred")
        self.assertEqual(row.colours(), {colour}, f"{text!r} is in the wrong colours")

    def assert_banner(self, rows: List[Row]) -> None:
        for line in BANNER:
            with self.subTest(banner=line):
                self.assert_centred(rows, line, GREEN)
        last = [number for number, row in enumerate(rows) if row.text.strip() == BANNER[-1]]
        self.assertTrue(last and last[0] + 1 < len(rows) and rows[last[0] + 1].text.rstrip() == "",
                        "no blank row after the banner")

    def assert_ended(self, run: FinishedRun, title: str, status: int = 0) -> None:
        self.assertEqual(run.status, status)
        self.assertTrue(run.pane.cursor_visible, "cursor still hidden after the end")
        self.assertEqual(run.pane.title, title)


class UsageScreenTest(WineConsoleTest):
    def test_usage_screen_in_its_colours(self):
        run = run_to_end([], self.workdir)
        self.assert_banner(run.rows)
        for heading in HEADINGS:
            with self.subTest(heading=heading):
                self.assert_centred(run.rows, heading, GREEN)
        for label, description in ERROR_CODES:
            with self.subTest(label=label):
                row = self.row(run.rows, label + description)
                self.assertEqual(row.colours(0, len(label)), {BRIGHT_YELLOW})
                self.assertEqual(row.colours(len(label)), {DEFAULT})
        for author_line in ("Quillfen Works", "quillfen@example.org"):
            with self.subTest(author=author_line):
                row = self.row(run.rows, author_line)
                self.assertEqual(row.colours(), {MAGENTA})
        self.assert_ended(run, TITLE)


class CodedErrorTest(WineConsoleTest):
    def test_error_01_in_bright_red(self):
        run = run_to_end(["music.txt"], self.workdir)
        self.assert_banner(run.rows)
        for text in ("Error (01):", "File is not valid RAS file! - music.txt"):
            with self.subTest(text=text):
                row = self.row(run.rows, text)
                self.assertEqual(row.colours(), {BRIGHT_RED})
        self.assert_ended(run, TITLE, status=2)


class HostileNameTest(WineConsoleTest):
    def test_control_characters_of_a_name_shown_as_question_marks(self):
        # A name that would retitle the window: on the console its control
        # characters show as '?', and the title stays the tool's. The blank makes
        # Wine quote the argument, in which control characters split nothing.
        run = run_to_end(["my x\x1b]2;PWNED\x07.ras"], self.workdir)
        # the name shown escaped
        self.row(run.rows, "File is not found. - my x?]2;PWNED?.ras")
        self.assert_ended(run, TITLE, status=2)


class RunningExtractionTest(WineConsoleTest):
    def test_cursor_hidden_while_running_and_progress_title_at_the_end(self):
        archive = make_big_archive(self.workdir)
        with TmuxServer(TMUX, self.workdir, HEIGHT) as server:
            pane = server.start_tool(TOOL, [archive], cwd=self.workdir)
            seen = wait_until_running(pane, "Reading archive " + archive)
            self.assertIsNotNone(seen, "ended before it could be seen running")
            visible, title = seen
            self.assertFalse(visible, "cursor visible while the tool runs")
            # Opening the archive takes no time: the scan may have set its title
            # before the pane is first seen.
            self.assertTrue(title == TITLE or title.startswith(TITLE + " - Searching [position "),
                            f"title {title!r} while running")
            run = FinishedRun(pane.wait_for_end(END_SECONDS), pane.state(), pane.rows())
        self.assert_banner(run.rows)
        self.assert_centred(run.rows, "Total 0 files extracted. About 0 kb total size.", GREEN)
        self.assert_ended(run, progress_title(BIG_ARCHIVE_SIZE - 1, BIG_ARCHIVE_SIZE))


class InterruptedExtractionTest(WineConsoleTest):
    def test_ctrl_c_gives_the_cursor_back(self):
        archive = make_big_archive(self.workdir)
        with TmuxServer(TMUX, self.workdir, HEIGHT) as server:
            pane = server.start_tool(TOOL, [archive], cwd=self.workdir)
            seen = wait_until_running(pane, "Reading archive " + archive)
            self.assertTrue(seen is not None and not seen[0],
                            "the tool was not seen running with its cursor hidden")
            pane.send_keys("C-c")
            pane.wait_for_end(60)
            self.assertNotIn("Total ", screen_text(pane.rows()),
                             "the extraction ran to its end, so the key proved nothing")
            self.assertTrue(pane.state().cursor_visible, "cursor left hidden")


class InterruptedWavesAheadTest(WineConsoleTest):
    def test_ctrl_c_while_waves_are_written_ahead_leaves_them_in_order(self):
        """Ctrl+C while the long first wave is written and the short ones
        after it are written ahead, in hidden files of their own: the folder
        holds waves 1..K whole, at most the next begun, and no hidden file."""
        waves = [wave_of(256 << 20, b"a")] + [wave_of((1 << 20) + 12, bytes([ord("b") + i]))
                                             for i in range(3)]
        with open(os.path.join(self.workdir, "w.ras"), "wb") as f:
            for wave in waves:
                f.write(b"junk" + wave)
        out = os.path.join(self.workdir, "out")
        os.mkdir(out)

        def written_ahead():
            return any(name.startswith("~tallowmere-") for name in os.listdir(out))

        with TmuxServer(TMUX, self.workdir, HEIGHT) as server:
            pane = server.start_tool(TOOL, ["w.ras", "out"], cwd=self.workdir)
            wait_until(lambda: written_ahead() or pane.ended_status() is not None,
                       "a wave written ahead", lambda: screen_text(pane.rows()), START_SECONDS)
            self.assertIsNone(pane.ended_status(), "the run ended before a wave went ahead")
            pane.send_keys("C-c")
            pane.wait_for_end(60)
            self.assertNotIn("Total ", screen_text(pane.rows()),
                             "the extraction ran to its end, so the key proved nothing")
        whole, why = waves_in_order(out, waves)
        self.assertGreaterEqual(whole, 0, why)
        self.assertLess(whole, len(waves))


class NamesOutsideTheCodePageTest(WineConsoleTest):
    def test_names_found_written_and_shown_as_typed(self):
        """Cyrillic, CJK and accented names are found, written and shown as
        typed, whatever the ANSI code page spells."""
        # No blank: Wine would quote the argument and double the backslash before
        # its closing quote, which the tool keeps.
        folder = "Музыка-é"
        os.mkdir(os.path.join(self.workdir, folder))
        wave = small_wave_archive(os.path.join(self.workdir, folder, "音楽.ras"))
        archive = folder + "\\音楽.ras"
        out = folder + "\\出力\\"
        run = run_to_end([archive, out], self.workdir)
        self.assert_banner(run.rows)
        for text in (f"Reading archive {archive}... Done, loaded 0 kb.",
                     f"Writing wave file to {out}wave1.wav... Done, 0 kb."):
            with self.subTest(text=text):
                self.row(run.rows, text)
        written = os.path.join(self.workdir, folder, "出力", "wave1.wav")
        self.assertTrue(os.path.exists(written), f"no wave at {written}")
        with open(written, "rb") as f:
            self.assertEqual(f.read(), wave, "the wave's bytes differ")
        self.assert_ended(run, progress_title(len(wave) + 7, len(wave) + 8))


class NoColourTest(WineConsoleTest):
    def test_usage_screen_centred_in_the_consoles_own_colours(self):
        run = run_once(TMUX, ["env", "NO_COLOR=1", *TOOL], [], self.workdir, HEIGHT, START_SECONDS)
        for line in BANNER + HEADINGS:
            with self.subTest(line=line):
                self.assert_centred(run.rows, line, DEFAULT)
        colours = set().union(*(row.colours() for row in run.rows))
        self.assertEqual(colours, {DEFAULT}, "colour on a console without colour")
        self.assert_ended(run, TITLE)


class NoKeyFromTheShellTest(WineConsoleTest):
    def test_started_from_a_shell_it_ends_without_a_prompt(self):
        # Under Wine the tool is alone on the console a Unix shell gives it, as
        # it is on one Explorer makes: that must not make it wait.
        run = run_to_end([], self.workdir)
        self.assertNotIn("Press any key", screen_text(run.rows))
        self.assert_ended(run, TITLE)


class VirtualDisplay:
    """An X server of its own (Xvfb), on the first free display number."""

    def __init__(self, xvfb: str):
        self._xvfb = xvfb
        self._process: Optional[subprocess.Popen] = None

    def __enter__(self) -> str:
        read_end, write_end = os.pipe()
        self._process = subprocess.Popen(
            [self._xvfb, "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            self._process.kill()
            raise AssertionError(f"{self._xvfb} gave no display")
        return ":" + number

    def __exit__(self, *exc) -> None:
        self._process.terminate()
        self._process.wait(timeout=30)


class ExplorerStartTest(WineConsoleTest):
    """Started the way Explorer starts a program: on a console made for it, in
    a window of its own. Wine shows that window on an X display; a desktop of
    the test's own keeps it apart from the console-less desktop of any other
    Wine program running meanwhile."""

    def test_the_window_waits_for_a_key_after_the_run(self):
        archive = os.path.join(self.workdir, "a.ras")
        wave = small_wave_archive(archive)
        written = os.path.join(self.workdir, "out", "wave1.wav")
        desktop = f"tallowmere-{os.getpid()}"
        # Started so, the tool works in its own folder: the archive is given
        # by its whole path, as a drop on the tool gives it.
        windows_folder = "Z:" + self.workdir.replace("/", "\\") + "\\"
        with VirtualDisplay(XVFB) as display:
            env = dict(os.environ, DISPLAY=display)
            started = subprocess.Popen(
                [TOOL[0], "explorer", f"/desktop={desktop},800x600", "start", "/wait", "/unix",
                 TOOL[1], windows_folder + "a.ras", windows_folder + "out\\"],
                cwd=self.workdir, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)
            try:
                wait_until(lambda: os.path.isfile(written) and os.path.getsize(written) == len(wave),
                           "the run's wave", lambda: f"files: {os.listdir(self.workdir)}",
                           START_SECONDS)
                # The summary follows the wave at once; a window that did not
                # wait would be gone well before this.
                time.sleep(HOLD_SECONDS)
                self.assertIsNone(started.poll(), "the window closed without waiting for a key")
                windows = subprocess.run([XDOTOOL, "search", "--name", f"^{desktop}"], env=env,
                                         capture_output=True, text=True, timeout=30).stdout.split()
                self.assertTrue(windows, "no window of the test's desktop")
                subprocess.run([XDOTOOL, "windowfocus", "--sync", windows[0], "key", "space"],
                               env=env, check=True, timeout=30)
                started.wait(timeout=START_SECONDS)
            finally:
                if started.poll() is None:
                    started.kill()
                    started.wait()
        with open(written, "rb") as f:
            self.assertEqual(f.read(), wave)


def main() -> int:
    global TMUX, TOOL, XVFB, XDOTOOL
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tmux", required=True)
    parser.add_argument("--wine", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--xvfb", default="", help="for ExplorerStartTest")
    parser.add_argument("--xdotool", default="", help="for ExplorerStartTest")
    options, unittest_args = parser.parse_known_args()
    XVFB = options.xvfb
    XDOTOOL = options.xdotool
    os.environ.setdefault("WINEDEBUG", "-all")
    TMUX = options.tmux
    TOOL = [options.wine, os.path.abspath(options.tool)]
    needs = {"tmux": TMUX, "wine": options.wine}
    if "ExplorerStartTest" in unittest_args:
        needs.update({"Xvfb": XVFB, "xdotool": XDOTOOL})
    return run_unittest(unittest_args, sys.argv[0], needs)


if __name__ == "__main__":
    sys.exit(main())
