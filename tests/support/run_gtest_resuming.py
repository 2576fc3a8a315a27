"""Runs a GoogleTest program's cases in as few processes as keep a crash from
hiding the others' results: all of them in one process, and where that process
dies inside a case, the cases it had not reached in a new one, the dead case
counted as failed. Where starting a process is dear (a Windows program under
Wine), that is one start per program instead of one per case.

    run_gtest_resuming.py [--emulator=WORD]... [--shard=INDEX/COUNT] PROGRAM [ARGUMENT]...

The cases are those that GoogleTest's own --gtest_filter names, among the
arguments (all of them without one); with --shard, every COUNT-th of them in
the program's order, from the INDEX-th on (counted from 0), so that COUNT
tests of the same program share the cases and run side by side. Exits 0 when
every case passed or was skipped, 1 when any failed or died, 2 when the program
could not be run or listed.
"""
import os
import re
import subprocess
import sys
from typing import List, Optional, Set, Tuple

_RUN = re.compile(r"^\[ RUN      \] (\S+)")
_ENDED = re.compile(r"^\[ +(?:OK|FAILED|SKIPPED) +\] (\S+)(?: \(|$)")
# The line GoogleTest prints once every case of the run has ended.
_ALL_RAN = re.compile(r"^\[==========\] \d+ tests? from \d+ test suites? ran\.")


def list_cases(command: List[str], gtest_filter: str) -> List[str]:
    """The cases the filter names, in the program's order."""
    listing = subprocess.run(command + ["--gtest_list_tests"],
                             env=dict(os.environ, GTEST_FILTER=gtest_filter),
                             stdout=subprocess.PIPE, errors="replace", text=True, check=True)
    cases = []
    suite = ""
    for line in listing.stdout.splitlines():
        name = line.split("#", 1)[0].strip()
        if not name:
            continue
        if line.startswith(" "):
            cases.append(suite + name)
        else:
            suite = name
    return cases


def run_once(command: List[str], cases: List[str]) -> Tuple[int, Set[str], Optional[str], bool]:
    """Runs the cases; returns the exit status, the cases that ended, the case
    that was running when the output stopped, and whether the program got to
    the end of its run."""
    env = dict(os.environ, GTEST_FILTER=":".join(cases))
    ended: Set[str] = set()
    running: Optional[str] = None
    ran_all = False
    with subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                          errors="replace", text=True) as process:
        assert process.stdout is not None
        for line in process.stdout:
            sys.stdout.write(line)
            sys.stdout.flush()
            if match := _RUN.match(line):
                running = match.group(1)
            elif match := _ENDED.match(line):
                ended.add(match.group(1))
                running = None
            elif _ALL_RAN.match(line):
                ran_all = True
    return process.returncode, ended, running, ran_all


def parse(argv: List[str]) -> Tuple[List[str], str, int, int]:
    """The command, the filter, the shard's index and the number of shards."""
    emulator = []
    shard_index, shard_count = 0, 1
    gtest_filter = "*"
    program_and_arguments = []
    for arg in argv:
        if program_and_arguments:
            if arg.startswith("--gtest_filter="):
                gtest_filter = arg.split("=", 1)[1]
            else:
                program_and_arguments.append(arg)
        elif arg.startswith("--emulator="):
            emulator.append(arg.split("=", 1)[1])
        elif arg.startswith("--shard="):
            index, _, count = arg.split("=", 1)[1].partition("/")
            shard_index, shard_count = int(index), int(count)
        else:
            program_and_arguments.append(arg)
    if not program_and_arguments or not 0 <= shard_index < shard_count:
        raise ValueError("usage")
    return emulator + program_and_arguments, gtest_filter, shard_index, shard_count


def main(argv: List[str]) -> int:
    try:
        command, gtest_filter, shard_index, shard_count = parse(argv)
    except ValueError:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        cases = list_cases(command, gtest_filter)[shard_index::shard_count]
    except (OSError, subprocess.CalledProcessError) as error:
        print(f"run_gtest_resuming: cannot list the cases of {command}: {error}", file=sys.stderr)
        return 2
    if not cases:
        print("run_gtest_resuming: no case to run")
        return 0

    left = list(cases)
    died: List[str] = []
    failed = False
    while left:
        try:
            status, ended, running, ran_all = run_once(command, left)
        except OSError as error:
            print(f"run_gtest_resuming: cannot run {command}: {error}", file=sys.stderr)
            return 2
        if ran_all:
            failed = failed or status != 0
            break
        if running is None:
            # Dead outside any case: nothing tells which case killed it.
            print(f"run_gtest_resuming: the program ended with status {status} outside a case",
                  file=sys.stderr)
            return 1
        print(f"run_gtest_resuming: {running} died (status {status}); the cases left run in a "
              "new process", file=sys.stderr)
        died.append(running)
        failed = True
        left = [case for case in left if case not in ended and case != running]
    for case in died:
        print(f"[  DIED    ] {case}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
