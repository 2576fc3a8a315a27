#!/usr/bin/env python3
"""The Windows build under Wine, under faults made from the host's side, which
the tests under Wine cannot make: the Wine process killed (SIGKILL) at several
moments, and a small disk shared with the log. Each is held to the same build
writing one wave at a time. The disk is a tmpfs of its own per run, so that
test needs root; without it, or without Wine, it is skipped.

usage: host_faults_win32_test.py --wine WINE --tool TALLOWMERE_EXE
                                 --one-at-a-time ONE_AT_A_TIME_EXE [unittest names...]
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from typing import Dict, List, NamedTuple

# Keeps the source tree free of __pycache__ folders.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from python_test_support import (SKIPPED, run_unittest, wave_of,  # noqa: E402
                                 waves_in_order)

WINE = ""
TOOL = ""
ONE_AT_A_TIME = ""

WAVES = 70
WAVE_BYTES = 139928
# A folder name long enough that the log and the waves meet its blocks too.
OUT = "tm\\" + "d" * 120 + "\\"


class Ending(NamedTuple):
    status: int
    log: bytes
    files: Dict[str, bytes]


def without_offset(log: bytes) -> bytes:
    """The offset in a report is the binary's, not the run's."""
    return re.sub(rb"in module tallowmere(\.exe)? at [0-9A-F]{1,8}", b"in module tallowmere at X", log)


def can_mount(at: str) -> bool:
    os.makedirs(at, exist_ok=True)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", at],
                      capture_output=True).returncode != 0:
        return False
    subprocess.run(["umount", at], check=True)
    return True


class SmallDiskSharedWithTheLogTest(unittest.TestCase):
    def setUp(self) -> None:
        folder = tempfile.TemporaryDirectory(prefix="tallowmere-full-disk-")
        self.addCleanup(folder.cleanup)
        self.dir = folder.name
        if not can_mount(os.path.join(self.dir, "tm")):
            self.skipTest("cannot mount a file system here (needs root)")

    def run_on_disk(self, tool: str, size: int) -> Ending:
        mount = os.path.join(self.dir, "tm")
        subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", mount],
                       check=True)
        try:
            out = os.path.join(self.dir, OUT.replace("\\", "/"))
            os.makedirs(out)
            with open(os.path.join(mount, "log"), "wb") as log:
                status = subprocess.run([WINE, tool, "d.ras", OUT], cwd=self.dir, stdout=log,
                                        stderr=subprocess.DEVNULL, timeout=300,
                                        env=dict(os.environ, WINEDEBUG="-all")).returncode
            with open(os.path.join(mount, "log"), "rb") as log:
                text = without_offset(log.read())
            files = {}
            for name in sorted(os.listdir(out)):
                with open(os.path.join(out, name), "rb") as f:
                    files[name] = f.read()
            return Ending(status, text, files)
        finally:
            subprocess.run(["umount", mount], check=True)

    def test_every_size_of_disk_ends_as_one_at_a_time(self):
        waves = [wave_of(WAVE_BYTES, bytes([ord("a") + i % 26])) for i in range(WAVES)]
        with open(os.path.join(self.dir, "d.ras"), "wb") as f:
            for wave in waves:
                f.write(b"junk" + wave)
        log_cut = False
        wrote_all = False
        # The sweep, a 128 KiB step at a time, and a disk with room for all.
        for size in [*range(1000000, 9800000, 131072), 20000000]:
            with self.subTest(disk_bytes=size):
                one_at_a_time = self.run_on_disk(ONE_AT_A_TIME, size)
                ahead = self.run_on_disk(TOOL, size)
                log_cut = log_cut or (one_at_a_time.status == 1 and
                                      not one_at_a_time.log.endswith(b"Stream write error.\r\n"))
                self.assertEqual(ahead.status, one_at_a_time.status)
                self.assertEqual(ahead.log, one_at_a_time.log)
                self.assertEqual(sorted(ahead.files), sorted(one_at_a_time.files))
                self.assertTrue(ahead.files == one_at_a_time.files, "the waves' bytes differ")
                wrote_all = wrote_all or ahead.status == 0
        self.assertTrue(log_cut, "the disk never ran full for the log")
        self.assertTrue(wrote_all, "no run wrote every wave, where the disk had room for all")


def hidden_files(folder: str) -> List[str]:
    return [name for name in os.listdir(folder) if name.startswith("~tallowmere-")]


class KilledTest(unittest.TestCase):
    """SIGKILL of the Wine process, as the host's `kill -9` sends it: Wine's
    server closes the process's handles, and with them go the hidden files of
    the waves written ahead."""

    def test_sigkill_at_several_moments_leaves_the_waves_in_order(self):
        with tempfile.TemporaryDirectory(prefix="tallowmere-killed-") as folder:
            waves = [wave_of(256 << 20, b"a")] + [wave_of((1 << 20) + 12, bytes([ord("b") + i]))
                                                for i in range(3)]
            with open(os.path.join(folder, "k.ras"), "wb") as f:
                for wave in waves:
                    f.write(b"junk" + wave)
            out = os.path.join(folder, "out")
            for tool in (TOOL, ONE_AT_A_TIME):
                seen_ahead = False
                cut = False
                # Wine starts in a tenth of a second with its server running,
                # in seconds without: the delays cover both.
                for delay in (0.1, 0.2, 0.4, 0.8, 1.6, 3.2):
                    with self.subTest(tool=tool, delay=delay):
                        shutil.rmtree(out, ignore_errors=True)
                        os.makedirs(out)
                        run = subprocess.Popen([WINE, tool, "k.ras", "out"], cwd=folder,
                                               stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL,
                                               env=dict(os.environ, WINEDEBUG="-all"))
                        until = time.monotonic() + delay
                        while time.monotonic() < until and run.poll() is None:
                            seen_ahead = seen_ahead or bool(hidden_files(out))
                        run.send_signal(signal.SIGKILL)
                        run.wait()
                        # Wine's server closes the dead process's handles on
                        # its own time.
                        until = time.monotonic() + 10
                        while hidden_files(out) and time.monotonic() < until:
                            time.sleep(0.05)
                        whole, why = waves_in_order(out, waves)
                        self.assertGreaterEqual(whole, 0, why)
                        cut = cut or whole < len(waves)
                self.assertTrue(cut, f"{tool}: no kill came before the last wave was whole")
                self.assertEqual(seen_ahead, tool == TOOL, f"{tool}: hidden files seen")


def main() -> int:
    global WINE, TOOL, ONE_AT_A_TIME
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--one-at-a-time", required=True)
    args, rest = parser.parse_known_args()
    WINE, TOOL, ONE_AT_A_TIME = args.wine, args.tool, args.one_at_a_time
    return run_unittest(rest, sys.argv[0], {"wine": WINE})


if __name__ == "__main__":
    sys.exit(main())
