#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the repository's scripts on bad arguments from a sandbox folder of the user's own files:
each must refuse with exit status 2 and a message saying what was expected, at once (before any
build), and leave every file as it was.

  script_arguments.py --tools TOOLS_FOLDER
"""
import argparse
import os
import subprocess
import sys
import tempfile

from tools_sandbox import outcome_failures, report, tree, write

# Each case: the script, its arguments, the environment it adds, the message's text.
CASES = [
    ("run-fuzz", ["abc"], {}, "SECONDS (the first argument): expected a whole number of seconds from 1 to"),
    ("run-fuzz", ["0"], {}, "got '0'"),
    ("run-fuzz", ["-5"], {}, "got '-5'"),
    ("run-fuzz", [""], {}, "got ''"),
    ("run-fuzz", ["99999999999"], {}, "got '99999999999'"),
    ("run-fuzz", ["5s"], {"FUZZ_SECONDS": "5s"}, "FUZZ_SECONDS in tools/run-tests"),
    ("run-fuzz", ["5", "6"], {}, "usage: tools/run-fuzz [--check-only] [SECONDS]"),
    ("run-tests", [], {"FUZZ_SECONDS": "1m"}, "FUZZ_SECONDS in tools/run-tests"),
    ("run-tests", ["--fast"], {}, "unknown argument '--fast'"),
    ("run-tests", ["-j"], {}, "-j needs a number of jobs"),
    ("run-tests", ["-j", "0"], {}, "expected a whole number of jobs from 1 to 4096, got '0'"),
    ("run-tests", ["-jx"], {}, "got 'x'"),
    ("run-tests", ["-j", "4", "fast"], {}, "unknown argument 'fast'"),
    ("run-demo", ["lean_find_flight.json"], {}, "unknown argument 'lean_find_flight.json'; it takes none"),
    ("setup", ["now"], {}, "unknown argument 'now'; it takes none"),
    ("run-live", ["--prot", "8700"], {}, "unknown argument '--prot'"),
    ("run-live", ["--port"], {}, "option --port needs a value"),
    ("make-demo-sounds", ["--out"], {}, "unknown option '--out'"),
    ("make-demo-sounds", [], {}, "expected one folder, got 0 arguments"),
    ("make-demo-sounds", ["a", "b"], {}, "expected one folder, got 2 arguments"),
    ("make-demo-sounds", ["notes.txt"], {}, "notes.txt: expected a folder for the wave files, found a file"),
    ("live-cpu-use", ["abc"], {}, "SECONDS per case from 0 to 3600, got 'abc'"),
    ("live-cpu-use", ["0"], {}, "got '0'"),
    ("page-compose-time", ["abc"], {}, "a whole number from 1 to 100000, got 'abc'"),
    ("page-compose-time", ["0"], {}, "got '0'"),
    ("callgrind-frames", ["abc"], {}, "FRAMES is a whole number from 1 to 999999999, got 'abc'"),
    ("callgrind-frames", ["0"], {}, "got '0'"),
    ("callgrind-frames", ["99999999999999999999"], {}, "got '99999999999999999999'"),
    ("callgrind-frames", ["10", "20"], {}, "got '10 20'"),
    ("measure-frames", ["1e3"], {}, "'1e3' is not a whole number from 1 to 1000000"),
    ("measure-frames", ["2000000"], {}, "'2000000' is not a whole number from 1 to 1000000"),
    ("measure-frames", ["10", "1e3"], {}, "'1e3' is not a whole number from 1 to 999999999"),
    ("measure-frames", ["99999999999999999999"], {}, "'99999999999999999999' is not a whole number"),
    ("measure-frames", ["10", "-1"], {}, "'-1' is not a whole number"),
    ("measure-frames", ["1", "2", "3"], {}, "at most two numbers, got 3"),
    ("pe-header-check", [], {}, "the following arguments are required: FILE"),
    ("pe-header-check", ["notes.txt"], {}, "notes.txt: expected a PE file"),
    ("pe-header-check", ["keep"], {}, "keep: cannot read the file"),
    ("pe-header-check", ["absent.gau"], {}, "absent.gau: cannot read the file"),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tools", required=True)
    tools = os.path.abspath(parser.parse_args().tools)
    failures = []
    # tools/run-tests runs this test with its own FUZZ_SECONDS, which would change the messages.
    inherited = {name: value for name, value in os.environ.items() if name != "FUZZ_SECONDS"}
    for script, arguments, environment, message in CASES:
        title = " ".join([script, *map(repr, arguments)])
        with tempfile.TemporaryDirectory(prefix="kestrawing-scripts-") as sandbox:
            write(sandbox, {"notes.txt": "the user's notes\n", "keep/data.bin": "data\n"})
            before = tree(sandbox)
            try:
                result = subprocess.run([os.path.join(tools, script), *arguments], cwd=sandbox,
                                        env={**inherited, **environment}, capture_output=True, text=True,
                                        errors="replace", stdin=subprocess.DEVNULL, timeout=30)
            except subprocess.TimeoutExpired:
                failures.append("%s: still running after 30 s, expected a refusal at once" % title)
                continue
            failures += outcome_failures(title, result, 2, [message])
            if tree(sandbox) != before:
                failures.append("%s: changed the sandbox" % title)
    return report(failures, len(CASES))


if __name__ == "__main__":
    sys.exit(main())
