"""The resuming runner of GoogleTest programs (run_gtest_resuming.py), held to
a stand-in program that prints what GoogleTest prints, honours GTEST_FILTER
as GoogleTest does, and dies inside the cases it is told to."""
import fnmatch
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
RUNNER = os.path.join(HERE, "run_gtest_resuming.py")

# The stand-in: its cases are A.One, A.Two, B/C.Three/x, D.Four; each case
# named in DIE kills the process, each in FAIL fails; every start is logged.
STAND_IN = r'''
import fnmatch, os, sys
cases = ["A.One", "A.Two", "B/C.Three/x", "D.Four"]
die = set(os.environ.get("DIE", "").split(",")) - {""}
fail = set(os.environ.get("FAIL", "").split(",")) - {""}
with open(os.environ["STARTS"], "a") as log:
    log.write(os.environ.get("GTEST_FILTER", "*") + "\n")
positive, _, negative = os.environ.get("GTEST_FILTER", "*").partition("-")
def named(case, patterns):
    return any(fnmatch.fnmatchcase(case, p) for p in patterns.split(":") if p)
chosen = [c for c in cases if named(c, positive or "*") and not named(c, negative)]
if "--gtest_list_tests" in sys.argv:
    for case in chosen:
        suite, _, name = case.partition(".")
        print(f"{suite}.\n  {name}  # GetParam() = 1")
    sys.exit(0)
print(f"[==========] Running {len(chosen)} tests from 1 test suite.", flush=True)
failed = False
for case in chosen:
    print(f"[ RUN      ] {case}", flush=True)
    if case in die:
        os._exit(3)
    if case in fail:
        failed = True
        print(f"[  FAILED  ] {case} (0 ms)", flush=True)
    else:
        print(f"[       OK ] {case} (0 ms)", flush=True)
print(f"[==========] {len(chosen)} tests from 1 test suite ran. (0 ms total)", flush=True)
sys.exit(1 if failed else 0)
'''


class ResumingRunnerTest(unittest.TestCase):
    def run_runner(self, *arguments, die="", fail="", options=()):
        with tempfile.TemporaryDirectory() as folder:
            stand_in = os.path.join(folder, "stand_in.py")
            with open(stand_in, "w") as out:
                out.write(STAND_IN)
            starts = os.path.join(folder, "starts")
            env = dict(os.environ, DIE=die, FAIL=fail, STARTS=starts)
            env.pop("GTEST_FILTER", None)
            result = subprocess.run(
                [sys.executable, RUNNER, f"--emulator={sys.executable}", *options, stand_in,
                 *arguments],
                env=env, capture_output=True, text=True, timeout=60)
            with open(starts) as log:
                filters = log.read().splitlines()
        return result, filters

    def test_every_case_passing_is_one_process_and_success(self):
        result, filters = self.run_runner()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        # One start lists the cases, one runs them.
        self.assertEqual(len(filters), 2)
        self.assertEqual(result.stdout.count("[       OK ]"), 4)

    def test_shards_share_the_cases_each_once(self):
        ran = []
        for index in range(2):
            result, _ = self.run_runner(fail="A.Two", options=[f"--shard={index}/2"])
            self.assertEqual(result.returncode, 1 if index == 1 else 0, result.stdout)
            ran += re.findall(r"^\[ RUN      \] (\S+)", result.stdout, re.M)
        self.assertEqual(sorted(ran), ["A.One", "A.Two", "B/C.Three/x", "D.Four"])

    def test_a_case_that_dies_fails_the_run_and_the_cases_after_it_still_run(self):
        result, filters = self.run_runner(die="A.Two")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(len(filters), 3)
        for case in ("A.One", "B/C.Three/x", "D.Four"):
            self.assertIn(f"[       OK ] {case}", result.stdout)
            self.assertEqual(result.stdout.count(f"[ RUN      ] {case}"), 1)
        self.assertIn("[  DIED    ] A.Two", result.stdout)
        # The second process runs only what the first did not reach.
        self.assertEqual(filters[2], "B/C.Three/x:D.Four")

    def test_a_failed_case_fails_the_run_without_another_process(self):
        result, filters = self.run_runner(fail="D.Four")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(len(filters), 2)

    def test_only_the_cases_the_filter_names_run(self):
        result, filters = self.run_runner("--gtest_filter=A.*:D.*-A.One", die="A.Two")
        self.assertEqual(result.returncode, 1)
        self.assertIn("[       OK ] D.Four", result.stdout)
        self.assertNotIn("[ RUN      ] A.One", result.stdout)
        self.assertNotIn("B/C.Three/x", result.stdout)
        self.assertEqual(filters, ["A.*:D.*-A.One", "A.Two:D.Four", "D.Four"])

    def test_a_program_that_cannot_start_is_an_error(self):
        result = subprocess.run([sys.executable, RUNNER, "/nonexistent/program"],
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn("/nonexistent/program", result.stderr)


if __name__ == "__main__":
    unittest.main()
