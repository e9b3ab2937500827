#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kw_side_by_side, which tools/run-tests and tools/run-fuzz run their jobs with: every job runs
to its end, each output comes out whole after its job's line, and one failed job fails the whole,
however close together the jobs end.

  side_by_side.py --tools TOOLS_FOLDER
"""
import argparse
import subprocess
import unittest

TOOLS = None


def side_by_side(*jobs):
    """Runs kw_side_by_side on (label, command) pairs; returns its status, output and errors."""
    words = [word for job in jobs for word in job]
    script = f'source "{TOOLS}/lib/common.bash"; kw_side_by_side "$@"'
    done = subprocess.run(["bash", "-c", script, "side_by_side", *words], capture_output=True, text=True,
                          timeout=60)
    return done.returncode, done.stdout, done.stderr


def reports(output):
    """The output cut at each job's closing line: {label: (closing line, the lines after it)}."""
    found, label = {}, None
    for line in output.splitlines():
        if line.startswith("== ") and (": passed, " in line or ": FAILED " in line):
            label = line[3:].split(": ")[0]
            found[label] = (line, [])
        elif label and not line.startswith("== "):
            found[label][1].append(line)
    return found


class SideBySide(unittest.TestCase):
    def test_outputs_come_out_whole_though_the_jobs_write_at_the_same_time(self):
        status, output, _ = side_by_side(
            ("slow", "echo a1; sleep 0.4; echo a2; sleep 0.4; echo a3"),
            ("quick", "sleep 0.2; echo b1; sleep 0.4; echo b2"))
        self.assertEqual(status, 0, output)
        found = reports(output)
        self.assertEqual(found["slow"][1], ["a1", "a2", "a3"])
        self.assertEqual(found["quick"][1], ["b1", "b2"])
        self.assertLess(output.index("== quick: passed"), output.index("== slow: passed"))

    def test_a_failed_job_fails_the_whole_and_the_others_still_run_to_their_end(self):
        status, output, errors = side_by_side(
            ("build", "echo compiling; echo 'error: no such file' >&2; exit 3"),
            ("tests", "sleep 0.5; echo all tests passed"))
        self.assertEqual(status, 1)
        found = reports(output)
        self.assertIn("FAILED with exit status 3", found["build"][0])
        self.assertEqual(found["build"][1], ["compiling", "error: no such file"])
        self.assertEqual(found["tests"][1], ["all tests passed"])
        self.assertIn("failed: build", errors)

    def test_jobs_ending_at_once_are_each_reported_once_with_their_own_status(self):
        jobs = [(f"job{i}", f"echo out{i}; exit {i % 3}") for i in range(12)]
        for attempt in range(5):
            with self.subTest(attempt=attempt):
                status, output, errors = side_by_side(*jobs)
                self.assertEqual(status, 1, output + errors)
                found = reports(output)
                self.assertEqual(sorted(found), sorted(label for label, _ in jobs))
                for i in range(12):
                    line, lines = found[f"job{i}"]
                    self.assertEqual(lines, [f"out{i}"])
                    self.assertIn("passed" if i % 3 == 0 else f"FAILED with exit status {i % 3}", line)
                self.assertEqual(output.count(": passed, ") + output.count(": FAILED "), 12)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--tools", required=True)
    arguments, rest = parser.parse_known_args()
    TOOLS = arguments.tools
    unittest.main(argv=[parser.prog, *rest], verbosity=2)
