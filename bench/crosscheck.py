#!/usr/bin/env python3
"""Compares the waves tallowmere and file carvers wrote for one archive.

usage: crosscheck.py ARCHIVE MANIFEST NAME=DIR [NAME=DIR ...]

MANIFEST is make_archive's list of the waves it placed ("offset length" a
line). The first NAME=DIR is tallowmere's output folder; the others are the
carvers' (searched recursively). Carvers cut waves their own way: one reads the
RIFF size, another carves a fixed maximum from the header on. So a carved file
counts as a wave when its bytes are the archive's own bytes from that wave's
header on; it is "exact" when it ends where the wave ends, "longer" when it
runs on past the wave's end, "shorter" when it stops inside the wave, and
"past end" when it holds the rest of the archive and more bytes besides (a
carver that reads beyond the archive's last byte).

Prints one line per tool, whether tallowmere wrote every placed wave byte for
byte and nothing else, and whether it extracted, byte for byte, every wave that
any carver found. Exit status 1 when either does not hold.

The archive is mapped, not read, so that a sparse archive far larger than memory
can be checked too: only the waves' pages are read.
"""

import mmap
import os
import sys

# Bytes from a wave's header on that pick its candidates out of the manifest.
KEY_BYTES = 16
# Files carvers write beside the carved ones.
REPORT_NAMES = {"audit.txt"}


def read_manifest(path):
    with open(path) as manifest:
        return [tuple(int(field) for field in line.split()) for line in manifest if line.strip()]


def carved_files(folder):
    for parent, _, names in os.walk(folder):
        for name in sorted(names):
            if name not in REPORT_NAMES:
                yield os.path.join(parent, name)


def classify(archive, waves_by_key, content):
    """The index of the wave `content` is the archive's bytes of, and how it is cut."""
    for index, (offset, length) in waves_by_key.get(bytes(content[:KEY_BYTES]), []):
        rest = archive[offset:offset + len(content)]
        if not content.startswith(rest):
            continue
        if len(rest) < len(content):
            return index, "past end"
        if len(content) == length:
            return index, "exact"
        return index, "longer" if len(content) > length else "shorter"
    return None, "unmatched"


def check_tool(archive, waves_by_key, folder):
    found = {}
    counts = {"exact": 0, "longer": 0, "shorter": 0, "past end": 0, "unmatched": 0}
    for path in carved_files(folder):
        with open(path, "rb") as carved:
            index, cut = classify(archive, waves_by_key, carved.read())
        counts[cut] += 1
        if index is not None:
            found.setdefault(index, cut)
    return found, counts


def main(argv):
    if len(argv) < 4:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    with open(argv[1], "rb") as archive_file:
        archive = mmap.mmap(archive_file.fileno(), 0, access=mmap.ACCESS_READ)
    waves = read_manifest(argv[2])
    waves_by_key = {}
    for index, (offset, length) in enumerate(waves):
        key = archive[offset:offset + KEY_BYTES]
        waves_by_key.setdefault(key, []).append((index, (offset, length)))

    results = []
    reference_files = None
    for pair in argv[3:]:
        name, folder = pair.split("=", 1)
        found, counts = check_tool(archive, waves_by_key, folder)
        results.append((name, found))
        files = sum(counts.values())
        if reference_files is None:
            reference_files = files
        print(f"  {name:<11} {files:>6} files: {len(found):>6} of {len(waves)} placed waves found "
              f"({counts['exact']} exact, {counts['longer']} longer, {counts['shorter']} shorter, "
              f"{counts['past end']} past end), "
              f"{counts['unmatched']} files match no wave")

    reference_name, reference = results[0]
    exact_in_reference = {index for index, cut in reference.items() if cut == "exact"}
    status = 0
    if len(exact_in_reference) == len(waves) and reference_files == len(waves):
        print(f"  {reference_name} wrote each of the {len(waves)} placed waves byte for byte, "
              "and nothing else")
    else:
        print(f"  {reference_name} wrote {len(exact_in_reference)} of the {len(waves)} placed "
              f"waves byte for byte, in {reference_files} files")
        status = 1
    found_by_others = set().union(*(set(found) for _, found in results[1:]))
    missed = sorted(found_by_others - exact_in_reference)
    if missed:
        print(f"  {reference_name} lacks {len(missed)} wave(s) a carver found, "
              f"first at offset {waves[missed[0]][0]}")
        return 1
    if len(results) > 1:
        print(f"  every wave a carver found ({len(found_by_others)}) is among {reference_name}'s "
              f"{len(exact_in_reference)} byte-for-byte waves")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
