#!/usr/bin/env python3
"""Every wave the tool extracts from a generated archive, opened by readers that
share no code with the tool or the generator: Python's wave module
(WaveModuleTest) and sox (SoxTest, skipped where sox is missing).

usage: wav_reader_test.py TOOL MAKE_ARCHIVE [--sox PATH] [--emulator=WORD...] [unittest names...]
"""

import argparse
import array
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import wave
from typing import List

# Keeps the source tree free of __pycache__ folders.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from python_test_support import run_unittest  # noqa: E402

# Each a command: the program, after the emulator of a cross build.
TOOL: List[str] = []
MAKE_ARCHIVE: List[str] = []
SOX = ""

# What the generator's demo archive holds: canonical PCM waves, 44 header bytes,
# mono 16-bit samples at 8000 Hz, a sine tone of peak 8192.
CHANNELS = 1
SAMPLE_BYTES = 2
SAMPLE_RATE = 8000
HEADER_BYTES = 44
TONE_PEAK = 8192


class ExtractedWaves(unittest.TestCase):
    """The tool run once on the generator's demo archive, for each reader."""

    @classmethod
    def setUpClass(cls) -> None:
        cls.workdir = tempfile.TemporaryDirectory(prefix="tallowmere-wav-")
        cls.addClassCleanup(cls.workdir.cleanup)
        work = cls.workdir.name
        archive = os.path.join(work, "demo.ras")
        manifest = os.path.join(work, "waves.txt")
        subprocess.run([*MAKE_ARCHIVE, "--manifest", manifest, "demo", archive], check=True,
                       timeout=60)
        with open(manifest) as f:
            cls.lengths = [int(line.split()[1]) for line in f if line.strip()]

        cls.out_dir = os.path.join(work, "waves")
        with open(os.path.join(work, "stdout.txt"), "wb") as stdout:
            run = subprocess.run([*TOOL, archive, cls.out_dir], stdout=stdout,
                                 stderr=subprocess.PIPE, timeout=60)
        if run.returncode != 0:
            raise AssertionError(f"the tool failed ({run.returncode}): {run.stderr!r}")

    def wave_paths(self):
        """Each generated wave's file, in archive order, with its length."""
        return [(os.path.join(self.out_dir, f"wave{n}.wav"), length)
                for n, length in enumerate(self.lengths, start=1)]


class WaveModuleTest(ExtractedWaves):
    def test_one_file_for_each_wave_in_the_archive(self):
        self.assertGreater(len(self.lengths), 1)
        expected = sorted(f"wave{n}.wav" for n in range(1, len(self.lengths) + 1))
        self.assertEqual(sorted(os.listdir(self.out_dir)), expected)

    def test_python_wave_module_reads_every_file_whole(self):
        for path, length in self.wave_paths():
            with self.subTest(wave=os.path.basename(path)):
                self.assertEqual(os.path.getsize(path), length)
                with wave.open(path, "rb") as reader:
                    self.assertEqual(reader.getnchannels(), CHANNELS)
                    self.assertEqual(reader.getsampwidth(), SAMPLE_BYTES)
                    self.assertEqual(reader.getframerate(), SAMPLE_RATE)
                    self.assertEqual(reader.getcomptype(), "NONE")
                    frames = reader.getnframes()
                    self.assertEqual(HEADER_BYTES + frames * CHANNELS * SAMPLE_BYTES, length)
                    data = reader.readframes(frames)
                    self.assertEqual(len(data), frames * CHANNELS * SAMPLE_BYTES)
                    self.assertEqual(reader.readframes(1), b"", "data past the announced frames")
                samples = array.array("h", data)
                if sys.byteorder == "big":
                    samples.byteswap()
                # The tone and nothing else: bytes from beside the wave would
                # reach far past its peak, silence would stay far below it.
                peak = max(abs(s) for s in samples)
                self.assertGreaterEqual(peak, TONE_PEAK * 0.95)
                self.assertLessEqual(peak, TONE_PEAK)


class SoxTest(ExtractedWaves):
    def test_sox_reads_every_file(self):
        for path, length in self.wave_paths():
            with self.subTest(wave=os.path.basename(path)):
                def info(flag: str) -> str:
                    return subprocess.run([SOX, "--i", flag, path], check=True,
                                          capture_output=True, text=True,
                                          timeout=30).stdout.strip()
                self.assertEqual(info("-t"), "wav")
                self.assertEqual(info("-c"), str(CHANNELS))
                self.assertEqual(info("-r"), str(SAMPLE_RATE))
                self.assertEqual(info("-b"), str(SAMPLE_BYTES * 8))
                self.assertEqual(info("-e"), "Signed Integer PCM")
                self.assertEqual(int(info("-s")),
                                 (length - HEADER_BYTES) // (CHANNELS * SAMPLE_BYTES))


def main() -> int:
    global TOOL, MAKE_ARCHIVE, SOX
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tool")
    parser.add_argument("make_archive")
    parser.add_argument("--sox", default=shutil.which("sox") or "")
    parser.add_argument("--emulator", action="append", default=[],
                        help="a word of the emulator's command line, for a cross build")
    options, unittest_args = parser.parse_known_args()
    TOOL = options.emulator + [os.path.abspath(options.tool)]
    MAKE_ARCHIVE = options.emulator + [os.path.abspath(options.make_archive)]
    SOX = options.sox
    only_the_wave_module = bool(unittest_args) and all(
        name.startswith("WaveModuleTest") for name in unittest_args)
    needs = {} if only_the_wave_module else {"sox": SOX}
    return run_unittest(unittest_args, sys.argv[0], needs)


if __name__ == "__main__":
    sys.exit(main())
