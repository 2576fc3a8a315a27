#!/usr/bin/env python3
"""The Windows build under Wine, under faults made from the host's side, which
the tests under Wine cannot make: the Wine process killed (SIGKILL) at several
moments, a small disk shared with the log, and an output folder on FAT, which
has no links. Each is held to the same build writing one wave at a time. The
disk is a tmpfs of its own per run, and the FAT volume an image mounted with
fusefat, so those tests need root (and mkfs.vfat and fusefat); without them,
or without Wine, they are skipped.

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


def can_mount_fat(folder: str) -> bool:
    if not all(shutil.which(tool) for tool in ("mkfs.vfat", "fusefat")):
        return False
    image = os.path.join(folder, "probe.img")
    mount = os.path.join(folder, "probe")
    os.makedirs(mount)
    made = subprocess.run(["mkfs.vfat", "-C", image, "1024"], capture_output=True)
    if made.returncode != 0 or subprocess.run(["fusefat", "-o", "rw+", image, mount],
                                              capture_output=True).returncode != 0:
        return False
    subprocess.run(["umount", mount], check=True)
    return True


class FatFolderTest(unittest.TestCase):
    """An output folder on FAT, whose files take no second name: the link that
    gives a wave written ahead its name is refused, and the run goes on one
    wave at a time, showing and leaving what the one-at-a-time build does,
    with no hidden file left, on a volume with room for every wave and on one
    that fills."""

    def setUp(self) -> None:
        folder = tempfile.TemporaryDirectory(prefix="tallowmere-fat-")
        self.addCleanup(folder.cleanup)
        self.dir = folder.name
        if not can_mount_fat(self.dir):
            self.skipTest("cannot mount a FAT image here (needs root, mkfs.vfat and fusefat)")

    def run_on_fat(self, tool: str, image_kib: int) -> Ending:
        image = os.path.join(self.dir, "fat.img")
        mount = os.path.join(self.dir, "fat")
        os.makedirs(mount, exist_ok=True)
        subprocess.run(["mkfs.vfat", "-C", image, str(image_kib)], check=True,
                       capture_output=True)
        subprocess.run(["fusefat", "-o", "rw+", image, mount], check=True, capture_output=True)
        try:
            out = os.path.join(mount, "out")
            os.makedirs(out)
            run = subprocess.run([WINE, tool, "f.ras", "fat\\out\\"], cwd=self.dir,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=300,
                                 env=dict(os.environ, WINEDEBUG="-all"))
            # Wine's server closes the process's handles on its own time.
            until = time.monotonic() + 10
            while hidden_files(out) and time.monotonic() < until:
                time.sleep(0.05)
            files = {}
            for name in sorted(os.listdir(out)):
                with open(os.path.join(out, name), "rb") as f:
                    files[name] = f.read()
            return Ending(run.returncode, without_offset(run.stdout), files)
        finally:
            subprocess.run(["umount", mount], check=True)
            os.remove(image)

    def test_room_for_all_and_a_full_volume_end_as_one_at_a_time(self):
        waves = [wave_of(WAVE_BYTES, bytes([ord("a") + i])) for i in range(20)]
        with open(os.path.join(self.dir, "f.ras"), "wb") as f:
            for wave in waves:
                f.write(b"junk" + wave)
        statuses = set()
        # Room for the 2.8 MB of waves, and a volume that fills before them.
        for image_kib in (8192, 1536):
            with self.subTest(image_kib=image_kib):
                one_at_a_time = self.run_on_fat(ONE_AT_A_TIME, image_kib)
                ahead = self.run_on_fat(TOOL, image_kib)
                self.assertEqual(ahead.status, one_at_a_time.status)
                self.assertEqual(ahead.log, one_at_a_time.log)
                self.assertEqual(sorted(ahead.files), sorted(one_at_a_time.files))
                self.assertTrue(ahead.files == one_at_a_time.files, "the waves' bytes differ")
                statuses.add(ahead.status)
        self.assertEqual(statuses, {0, 1}, "the volumes did not both hold every wave and fill")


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
