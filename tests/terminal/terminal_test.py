#!/usr/bin/env python3
"""The POSIX build in a real terminal (tmux): what the user sees on an 80x24
screen, the window title and the cursor, during and after a run; and on a
bare pseudo-terminal, the bytes it writes to a terminal that takes no escape
sequence.

usage: terminal_test.py TOOL MAKE_ARCHIVE [--tmux PATH] [--emulator=WORD...] [unittest names...]
"""

import argparse
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
from typing import List, Optional

# Keeps the source tree free of __pycache__ folders.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from python_test_support import (BANNER, BRIGHT_RED, BRIGHT_YELLOW, DEFAULT,  # noqa: E402
                                 ERROR_CODES, GREEN, HEADINGS, SHELL_TITLE, TITLE, WIDTH,
                                 FinishedRun, TmuxServer, only_row, run_on_pty, run_once,
                                 run_unittest)

HEIGHT = 24

# Each a command: the program, after the emulator of a cross build.
TOOL: List[str] = []
MAKE_ARCHIVE: List[str] = []
TMUX = ""

# Each fixed centred text with the column it starts at on an 80-column screen.
BANNER_COLUMNS = list(zip(BANNER, [29, 24, 13]))
HEADING_COLUMNS = list(zip(HEADINGS, [13, 13]))


def run_to_end(args: List[str], workdir: str) -> FinishedRun:
    return run_once(TMUX, TOOL, args, workdir, HEIGHT)


class RunInTempDir(unittest.TestCase):
    """Runs the tool once per class, in a fresh folder."""

    args: List[str] = []

    @classmethod
    def prepare(cls, workdir: str) -> None:
        pass

    @classmethod
    def setUpClass(cls) -> None:
        cls.workdir = tempfile.TemporaryDirectory(prefix="tallowmere-term-")
        cls.addClassCleanup(cls.workdir.cleanup)
        cls.prepare(cls.workdir.name)
        cls.run_result = run_to_end(cls.args, cls.workdir.name)

    def assert_ended_cleanly(self) -> None:
        run = self.run_result
        self.assertEqual(run.status, 0)
        self.assertEqual((run.pane.width, run.pane.height), (WIDTH, HEIGHT))
        self.assertFalse(run.pane.dead, "the pane's shell must outlive the tool")
        self.assertTrue(run.pane.cursor_visible, "the tool left the cursor hidden")


class UsageScreenTest(RunInTempDir):
    args: List[str] = []

    def test_banner_lines_are_centred_and_green(self):
        for text, column in BANNER_COLUMNS:
            with self.subTest(text=text):
                row = only_row(self.run_result.rows, text)
                self.assertEqual(row.first_column(), column)
                self.assertEqual(row.colours(), {GREEN})

    def test_headings_are_centred_and_green(self):
        for text, column in HEADING_COLUMNS:
            with self.subTest(text=text):
                row = only_row(self.run_result.rows, text)
                self.assertEqual(row.first_column(), column)
                self.assertEqual(row.colours(), {GREEN})

    def test_error_code_labels_are_bright_yellow_before_plain_descriptions(self):
        for label, description in ERROR_CODES:
            with self.subTest(label=label):
                row = only_row(self.run_result.rows, label + description)
                self.assertEqual(row.first_column(), 0)
                self.assertEqual(row.colours(0, len(label)), {BRIGHT_YELLOW})
                self.assertEqual(row.colours(len(label)), {DEFAULT})

    def test_title_given_back_and_cursor_shown_again_at_the_end(self):
        self.assertEqual(self.run_result.pane.title, SHELL_TITLE)
        self.assert_ended_cleanly()


class CodedErrorTest(unittest.TestCase):
    # (arguments, heading, detail line without its leading tab)
    CASES = [
        (["missing.txt"], "Error (01):", "File is not valid RAS file! - missing.txt"),
        (["missing.ras"], "Error (02):", "File is not found. - missing.ras"),
        (["present.ras", "absent/out"], "Error (03):",
         "Cannot create output directory. - absent/out"),
    ]

    def test_both_error_lines_are_bright_red(self):
        for args, heading, detail in self.CASES:
            with self.subTest(heading=heading), \
                    tempfile.TemporaryDirectory(prefix="tallowmere-term-") as workdir:
                # An archive that exists, so that error 03 is reached.
                open(os.path.join(workdir, "present.ras"), "wb").close()
                run = run_to_end(args, workdir)
                heading_row = only_row(run.rows, heading)
                self.assertEqual(heading_row.first_column(), 0)
                self.assertEqual(heading_row.colours(), {BRIGHT_RED})
                self.assertEqual(only_row(run.rows, detail).colours(), {BRIGHT_RED})
                self.assertEqual(run.status, 2)
                self.assertEqual(run.pane.title, SHELL_TITLE)
                self.assertTrue(run.pane.cursor_visible)


class ExtractionTest(RunInTempDir):
    args = ["demo.ras", "out"]

    @classmethod
    def prepare(cls, workdir: str) -> None:
        archive = os.path.join(workdir, "demo.ras")
        manifest = os.path.join(workdir, "waves.txt")
        subprocess.run([*MAKE_ARCHIVE, "--manifest", manifest, "demo", archive], check=True,
                       timeout=60)
        with open(manifest) as f:
            cls.waves = [tuple(map(int, line.split())) for line in f if line.strip()]
        cls.archive_size = os.path.getsize(archive)

    def test_summary_is_centred_and_green(self):
        total_bytes = sum(length for _, length in self.waves)
        summary = (f"Total {len(self.waves)} files extracted. "
                   f"About {total_bytes // 1024} kb total size.")
        row = only_row(self.run_result.rows, summary)
        self.assertEqual(row.first_column(), (WIDTH - len(summary)) // 2)
        self.assertEqual(row.colours(), {GREEN})

    def test_title_is_given_back_at_the_end(self):
        # The progress title goes with the tool: the terminal's title stack
        # gives back the one the shell had.
        self.assertEqual(self.run_result.pane.title, SHELL_TITLE)

    def test_cursor_is_shown_again_at_the_end(self):
        self.assert_ended_cleanly()


class CursorWhileRunningTest(unittest.TestCase):
    # How the run is cut short, and the signal the tool must die of.
    ENDINGS = [
        ("Ctrl+C", lambda pane: pane.send_keys("C-c"), signal.SIGINT),
        ("SIGTERM", lambda pane: os.kill(pane.tool_pid(), signal.SIGTERM), signal.SIGTERM),
    ]

    def test_cursor_is_hidden_while_running_and_shown_when_interrupted(self):
        for name, interrupt, dying_signal in self.ENDINGS:
            with self.subTest(ending=name), \
                    tempfile.TemporaryDirectory(prefix="tallowmere-term-") as workdir:
                # A FIFO that nobody opens for writing: the tool's open() of the
                # archive waits for a writer, so the tool stays mid-run with the
                # cursor hidden. Opening it here would let the load through with
                # 0 bytes, and the run would end at once.
                os.mkfifo(os.path.join(workdir, "x.ras"))
                with TmuxServer(TMUX, workdir, HEIGHT) as server:
                    pane = server.start_tool(TOOL, ["x.ras", "out"], cwd=workdir)
                    # Shown after the cursor was hidden, so tmux has taken that in.
                    pane.wait_for_row("Reading archive x.ras...")
                    running = pane.state()
                    self.assertIsNone(pane.ended_status(), "the tool ended too soon")
                    self.assertFalse(running.cursor_visible)
                    self.assertEqual(running.title, TITLE)

                    interrupt(pane)
                    self.assertEqual(pane.wait_for_end(), 128 + dying_signal)
                    ended = pane.state()
                    self.assertFalse(ended.dead)
                    self.assertTrue(ended.cursor_visible, "the tool left the cursor hidden")
                    self.assertEqual(ended.title, SHELL_TITLE)


class CutShortTest(unittest.TestCase):
    def test_archive_cut_short_while_scanned_ends_in_a_report_with_the_cursor_back(self):
        with tempfile.TemporaryDirectory(prefix="tallowmere-term-") as workdir:
            # A hole of 16 GiB takes seconds to scan; the cut comes once the
            # scan has begun.
            archive = os.path.join(workdir, "hole.ras")
            with open(archive, "wb") as f:
                f.truncate(16 << 30)
            with TmuxServer(TMUX, workdir, HEIGHT) as server:
                pane = server.start_tool(TOOL, ["hole.ras", "out"], cwd=workdir)
                pane.wait_for_row("Scanning (this may take up to 5 minutes depending to file size)...")
                self.assertIsNone(pane.ended_status(), "the scan ended before the cut")
                pane.wait_for_state("the progress title",
                                    lambda state: state.title.startswith("Quillfen - Searching"))
                os.truncate(archive, 4096)
                self.assertEqual(pane.wait_for_end(), 1)
                ended = pane.state()
                self.assertTrue(ended.cursor_visible, "the tool left the cursor hidden")
                self.assertEqual(ended.title, SHELL_TITLE)
                text = [row.text.rstrip() for row in pane.rows()]
                report = [i for i, line in enumerate(text) if line.startswith("Exception EReadError")]
                self.assertEqual(len(report), 1, "\n".join(text))
                self.assertEqual(text[report[0] + 1],
                                 "The archive was cut short by another program while in use.")


# A RIFF WAVE header with a size of 4: a 12-byte wave the tool must write.
TINY_WAVE = b"RIFF" + (4).to_bytes(4, "little") + b"WAVE"


class HostileNamesTest(unittest.TestCase):
    """Names from outside the tool are shown with '?' for each control
    character: a name cannot switch the screen, retitle it or hide the cursor."""

    # (case, files to make, arguments, text the screen shows)
    CASES = [
        ("alternate screen", ["song\x1b[?1049h.ras"], ["song\x1b[?1049h.ras", "out"],
         "Reading archive song?[?1049h.ras... Done, loaded 0 kb."),
        ("title", [], ["x\x1b]2;PWNED\x07.ras"], "File is not found. - x?]2;PWNED?.ras"),
        ("hidden cursor", ["a.ras"], ["a.ras", " ", "nodir\x1b[?25l/l.txt"],
         "Writing wave file to nodir?[?25l/wave1.wav... "),
    ]

    def test_names_cannot_drive_the_terminal(self):
        for name, files, args, shown in self.CASES:
            with self.subTest(case=name), \
                    tempfile.TemporaryDirectory(prefix="tallowmere-term-") as workdir:
                for file_name in files:
                    with open(os.path.join(workdir, file_name), "wb") as f:
                        f.write(TINY_WAVE)
                run = run_to_end(args, workdir)
                screen = "".join(row.text.rstrip() for row in run.rows)
                self.assertIn(shown, screen)
                self.assertFalse(run.pane.alternate_screen, "a name switched the screen")
                self.assertTrue(run.pane.cursor_visible, "a name hid the cursor")
                self.assertEqual(run.pane.title, SHELL_TITLE)


class StopAndContinueTest(unittest.TestCase):
    """Ctrl+Z in a shell with job control: the prompt has its cursor while the
    tool is stopped, the tool hides it again once continued with `fg`."""

    def test_cursor_shown_while_stopped_and_hidden_again_on_fg(self):
        with tempfile.TemporaryDirectory(prefix="tallowmere-term-") as workdir:
            # A FIFO nobody writes to keeps the tool waiting in its load.
            os.mkfifo(os.path.join(workdir, "x.ras"))
            with TmuxServer(TMUX, workdir, HEIGHT) as server:
                pane = server.start_shell(workdir)
                pane.wait_for_row("$")
                pane.send_keys(" ".join(shlex.quote(a) for a in [*TOOL, "x.ras", "out"]), "Enter")
                pane.wait_for_row("Reading archive x.ras...")
                self.assertFalse(pane.state().cursor_visible)

                pane.send_keys("C-z")
                pane.wait_for_state("the cursor back at the prompt",
                                    lambda state: state.cursor_visible)
                pane.send_keys("fg", "Enter")
                pane.wait_for_state("the cursor hidden again",
                                    lambda state: not state.cursor_visible)
                self.assertEqual(pane.state().title, TITLE)

                # Still waiting in its load: the stop broke none of its calls.
                pane.send_keys("C-c")
                pane.wait_for_state("the tool's end", lambda state: state.cursor_visible)
                pane.wait_for_state("the shell's title", lambda state: state.title == SHELL_TITLE)
                text = "\n".join(row.text for row in pane.rows())
                self.assertNotIn("Exception", text)


class NoColourTest(unittest.TestCase):
    """NO_COLOR set and not empty: the text keeps the terminal's colours;
    centring, the title and the cursor are as ever."""

    def test_usage_screen_centred_without_colour(self):
        # (NO_COLOR's value, the colours the banner is shown in)
        for value, banner_colours in (("1", {DEFAULT}), ("", {GREEN})):
            with self.subTest(no_color=value), \
                    tempfile.TemporaryDirectory(prefix="tallowmere-term-") as workdir:
                run = run_once(TMUX, ["env", f"NO_COLOR={value}", *TOOL], [], workdir, HEIGHT)
                for text, column in BANNER_COLUMNS + HEADING_COLUMNS:
                    row = only_row(run.rows, text)
                    self.assertEqual(row.first_column(), column, f"{text!r} is not centred")
                self.assertEqual(only_row(run.rows, BANNER[0]).colours(), banner_colours)
                if value:
                    colours = set().union(*(row.colours() for row in run.rows))
                    self.assertEqual(colours, {DEFAULT}, "colour on a screen without colour")
                self.assertEqual(run.status, 0)
                self.assertTrue(run.pane.cursor_visible)
                self.assertEqual(run.pane.title, SHELL_TITLE)

    def test_title_and_hidden_cursor_while_running(self):
        with tempfile.TemporaryDirectory(prefix="tallowmere-term-") as workdir:
            # A FIFO nobody writes to keeps the tool waiting in its load.
            os.mkfifo(os.path.join(workdir, "x.ras"))
            with TmuxServer(TMUX, workdir, HEIGHT) as server:
                pane = server.start_tool(["env", "NO_COLOR=1", *TOOL], ["x.ras", "out"],
                                         cwd=workdir)
                pane.wait_for_row("Reading archive x.ras...")
                running = pane.state()
                self.assertFalse(running.cursor_visible)
                self.assertEqual(running.title, TITLE)
                self.assertEqual(only_row(pane.rows(), BANNER[0]).first_column(),
                                 BANNER_COLUMNS[0][1])
                pane.send_keys("C-c")
                self.assertEqual(pane.wait_for_end(), 128 + signal.SIGINT)
                self.assertTrue(pane.state().cursor_visible)


class DumbTerminalTest(unittest.TestCase):
    """TERM unset, empty or "dumb": standard output is a terminal that takes
    no escape sequence. The tool writes there exactly what it writes to a
    file, except that names from outside are still shown escaped and that the
    list is the aligned table of any terminal."""

    # A name whose control characters a terminal would act on.
    HOSTILE = "x\x1b]2;PWNED\x07.ras"
    SHOWN = "x?]2;PWNED?.ras"

    def run_both_ways(self, term: Optional[str], args: List[str], workdir: str):
        env = dict(os.environ)
        env.pop("TERM", None)
        if term is not None:
            env["TERM"] = term
        on_pty = run_on_pty([*TOOL, *args], workdir, env)
        with open(os.path.join(workdir, "redirected.txt"), "wb") as f:
            to_file = subprocess.run([*TOOL, *args], cwd=workdir, env=env, stdout=f,
                                     stdin=subprocess.DEVNULL, timeout=60)
        with open(os.path.join(workdir, "redirected.txt"), "rb") as f:
            return on_pty, to_file.returncode, f.read()

    def test_the_bytes_of_a_redirected_run_with_names_escaped(self):
        for term in ("dumb", "", None):
            for args in ([], ["present.ras", "out"], [self.HOSTILE]):
                with self.subTest(term=term, args=args), \
                        tempfile.TemporaryDirectory(prefix="tallowmere-term-") as workdir:
                    with open(os.path.join(workdir, "present.ras"), "wb") as f:
                        f.write(TINY_WAVE)
                    on_pty, file_status, in_file = self.run_both_ways(term, args, workdir)
                    self.assertNotIn(b"\x1b", on_pty.output, "an escape sequence on the terminal")
                    expected = in_file.replace(self.HOSTILE.encode(), self.SHOWN.encode())
                    self.assertEqual(on_pty.output, expected)
                    self.assertEqual(on_pty.status, file_status)
                    if args == [self.HOSTILE]:
                        self.assertIn(self.HOSTILE.encode(), in_file)  # the file keeps the bytes

    def test_the_list_is_the_aligned_table_of_any_terminal(self):
        for term in ("dumb", "", None):
            with self.subTest(term=term), \
                    tempfile.TemporaryDirectory(prefix="tallowmere-term-") as workdir:
                with open(os.path.join(workdir, "present.ras"), "wb") as f:
                    f.write(TINY_WAVE * 2)
                on_pty, file_status, in_file = self.run_both_ways(
                    term, ["--list", "present.ras", "a\tb"], workdir)
                self.assertEqual((on_pty.status, file_status), (0, 0))
                self.assertNotIn(b"\x1b", on_pty.output, "an escape sequence on the terminal")
                self.assertNotIn(b"\t", on_pty.output, "a tab-separated line on the terminal")
                header, first, second, total, end = on_pty.output.split(b"\r\n")
                self.assertEqual(header.split(), [b"#", b"offset", b"bytes", b"end", b"format",
                                                  b"channels", b"rate", b"bits", b"duration",
                                                  b"name"])
                # Each column ends where its heading ends, the name's starts with it.
                for row in (first, second):
                    self.assertEqual(len(row) - len(b"a?b/waveN.wav"), header.index(b"name"))
                    self.assertEqual(row[header.index(b"duration") + len(b"duration") - 1:
                                         header.index(b"duration") + len(b"duration")], b"-")
                self.assertTrue(second.endswith(b"a?b/wave2.wav"), second)
                self.assertEqual((total, end), (b"Total 2 waves, 24 bytes, 0.000 seconds.", b""))
                self.assertTrue(in_file.startswith(b"#\toffset\t"), in_file)


def main() -> int:
    global TOOL, MAKE_ARCHIVE, TMUX
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tool")
    parser.add_argument("make_archive")
    parser.add_argument("--tmux", default=shutil.which("tmux") or "")
    parser.add_argument("--emulator", action="append", default=[],
                        help="a word of the emulator's command line, for a cross build")
    options, unittest_args = parser.parse_known_args()
    TOOL = options.emulator + [os.path.abspath(options.tool)]
    MAKE_ARCHIVE = options.emulator + [os.path.abspath(options.make_archive)]
    TMUX = options.tmux
    return run_unittest(unittest_args, sys.argv[0], needs={"tmux": TMUX})


if __name__ == "__main__":
    sys.exit(main())
