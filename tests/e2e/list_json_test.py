#!/usr/bin/env python3
"""--list --json read by Python's json module: every line one valid JSON
object, each wave's object the same as its row of the tab-separated list, the
last one the totals, whatever bytes the names hold.

usage: list_json_test.py TOOL MAKE_ARCHIVE [--emulator=WORD...] [unittest names...]
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest
from typing import List

# Keeps the source tree free of __pycache__ folders.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from python_test_support import run_unittest  # noqa: E402

# Each a command: the program, after the emulator of a cross build.
TOOL: List[str] = []
MAKE_ARCHIVE: List[str] = []

WAVE_KEYS = ["number", "offset", "bytes", "end", "format", "format_tag", "channels",
             "sample_rate", "bits_per_sample", "duration", "name"]
SUMMARY_KEYS = ["waves", "bytes", "duration"]

# The format tags of the generator's formats archive, wave by wave: PCM, IEEE
# float, MS ADPCM, an extensible header, no format twice, a nonsense tag, PCM.
FORMAT_TAGS = [1, 3, 2, 0xFFFE, None, None, 0xBEEF, 1]


def run_tool(cwd: str, args: List[str], status: int = 0) -> bytes:
    run = subprocess.run([*TOOL, *args], cwd=cwd, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, timeout=60)
    if run.returncode != status:
        raise AssertionError(f"the tool ended with {run.returncode}, not {status}: "
                             f"{run.stdout!r} {run.stderr!r}")
    return run.stdout


def unescaped(cell: str) -> str:
    """A cell of the tab-separated list as the value it stands for."""
    return re.sub(r"\\(.)", lambda m: {"t": "\t", "r": "\r", "n": "\n"}.get(m[1], m[1]), cell)


def json_lines(output: bytes) -> List[dict]:
    # ASCII whatever the names: the same in every code page.
    text = output.decode("ascii")
    lines = text.split("\r\n")
    if lines[-1] != "":
        raise AssertionError(f"the last line has no line end: {lines[-1]!r}")
    return [json.loads(line) for line in lines[:-1]]


def tabbed_rows(output: bytes) -> List[List[str]]:
    lines = output.decode("utf-8").split("\r\n")
    return [line.split("\t") for line in lines[1:-2]], lines[-2]


def as_table_cell(value) -> str:
    """A JSON value as the tab-separated list shows it."""
    if value is None:
        return "-"
    if isinstance(value, float):
        return f"{value:.3f}"
    return str(value)


class ListJsonTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls) -> None:
        cls.workdir = tempfile.TemporaryDirectory(prefix="tallowmere-json-")
        cls.addClassCleanup(cls.workdir.cleanup)
        cls.work = cls.workdir.name
        manifest = os.path.join(cls.work, "waves.txt")
        subprocess.run([*MAKE_ARCHIVE, "--manifest", manifest, "formats",
                        os.path.join(cls.work, "formats.ras")], check=True, timeout=60)
        with open(manifest) as f:
            cls.placed = [tuple(int(n) for n in line.split()) for line in f if line.strip()]

    def test_every_wave_is_an_object_like_its_row_then_the_totals(self):
        objects = json_lines(run_tool(self.work, ["--list", "--json", "formats.ras", "out"]))
        rows, summary_line = tabbed_rows(run_tool(self.work, ["--list", "formats.ras", "out"]))
        *waves, summary = objects
        self.assertEqual(len(waves), len(self.placed))
        self.assertEqual(len(rows), len(waves))
        for wave, row, (offset, length), tag in zip(waves, rows, self.placed, FORMAT_TAGS):
            with self.subTest(number=wave["number"]):
                self.assertEqual(list(wave), WAVE_KEYS)
                self.assertEqual((wave["offset"], wave["bytes"]), (offset, length))
                self.assertEqual(wave["format_tag"], tag)
                self.assertEqual(int(row[1], 16), wave["offset"])
                self.assertEqual([row[0]] + row[2:],
                                 [as_table_cell(wave[key]) for key in WAVE_KEYS
                                  if key not in ("offset", "format_tag")])
                for key in ("number", "offset", "bytes"):
                    self.assertIsInstance(wave[key], int)
        self.assertEqual(list(summary), SUMMARY_KEYS)
        self.assertEqual(summary["waves"], len(waves))
        self.assertEqual(summary["bytes"], sum(wave["bytes"] for wave in waves))
        self.assertEqual(summary_line, f"Total {summary['waves']} waves, {summary['bytes']} "
                                       f"bytes, {summary['duration']:.3f} seconds.")
        self.assertAlmostEqual(summary["duration"],
                               sum(wave["duration"] or 0 for wave in waves), places=6)

    def test_only_lists_the_same_objects(self):
        every = json_lines(run_tool(self.work, ["--list", "--json", "formats.ras"]))
        some = json_lines(run_tool(self.work, ["--list", "--json", "--only", "7-8,2",
                                               "formats.ras"]))
        self.assertEqual(some[:-1], [every[1], every[6], every[7]])
        self.assertEqual(some[-1]["waves"], 3)

    def test_only_past_the_end_lists_what_there_is_and_names_the_rest_in_the_totals(self):
        objects = json_lines(run_tool(self.work, ["--list", "--json", "--only", "20,7-10",
                                                  "formats.ras"], status=2))
        *waves, summary = objects
        self.assertEqual([wave["number"] for wave in waves], [7, 8])
        self.assertEqual(list(summary), SUMMARY_KEYS + ["archive_waves", "lacking"])
        self.assertEqual((summary["waves"], summary["archive_waves"], summary["lacking"]),
                         (2, 8, "9-10,20"))

    @unittest.skipIf(os.name == "nt", "a Windows name holds no tab or line end")
    def test_tabbed_names_with_tabs_and_line_ends_read_back_to_the_json_names(self):
        folder = "t\tr\rn\nb\\"
        objects = json_lines(run_tool(self.work, ["--list", "--json", "formats.ras", folder]))
        rows, _ = tabbed_rows(run_tool(self.work, ["--list", "formats.ras", folder]))
        self.assertEqual(len(rows), len(objects) - 1)
        for row, wave in zip(rows, objects):
            self.assertEqual(len(row), len(WAVE_KEYS) - 1)
            self.assertEqual(unescaped(row[-1]), wave["name"])
        self.assertEqual(rows[0][-1], "t\\tr\\rn\\nb\\\\/wave1.wav")

    @unittest.skipIf(os.name == "nt", "POSIX names are bytes")
    def test_names_of_any_bytes_are_valid_json(self):
        folder = b'd\x01"\\\xff\xc3\xa9'
        objects = json_lines(run_tool(self.work, ["--list", "--json", "formats.ras",
                                                  os.fsdecode(folder)]))
        self.assertEqual(objects[0]["name"], 'd\x01"\\\ufffd\u00e9/wave1.wav')


def main() -> int:
    global TOOL, MAKE_ARCHIVE
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tool")
    parser.add_argument("make_archive")
    parser.add_argument("--emulator", action="append", default=[],
                        help="a word of the emulator's command line, for a cross build")
    options, unittest_args = parser.parse_known_args()
    TOOL = options.emulator + [os.path.abspath(options.tool)]
    MAKE_ARCHIVE = options.emulator + [os.path.abspath(options.make_archive)]
    return run_unittest(unittest_args, sys.argv[0])


if __name__ == "__main__":
    sys.exit(main())
