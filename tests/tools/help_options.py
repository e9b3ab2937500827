#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs every script of tools/ and every program given from a sandbox folder of the user's own
files, with -h, with --help and with an option none of them takes: for help each must print its
usage on standard output and exit 0, for the unknown option refuse it by name with exit 2; each
at once (before any build or install), leaving every file as it was.

  help_options.py [--tools TOOLS_FOLDER] [--program PROGRAM]... [--wine-program PROGRAM.exe]...

A --wine-program that is not built yet skips the run, saying so.
"""
import argparse
import os
import subprocess
import sys
import tempfile

from tools_sandbox import outcome_failures, report, tree, write

UNKNOWN = "--no-such-option"
# Each case: the argument, the exit status, where the text must show and the text.
CASES = [
    ("-h", 0, "stdout", "usage"),
    ("--help", 0, "stdout", "usage"),
    (UNKNOWN, 2, "stderr", UNKNOWN),
]


def case_failures(title, result, code, stream, text):
    if stream == "stderr":
        return outcome_failures(title, result, code, [text])
    failures = []
    if result.returncode != code:
        failures.append(f"{title}: exit {result.returncode}, expected {code}; stderr: {result.stderr.strip()}")
    if text not in result.stdout.lower():
        failures.append(f"{title}: no {text} on standard output: {result.stdout.strip()!r}")
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tools")
    parser.add_argument("--program", action="append", default=[])
    parser.add_argument("--wine-program", action="append", default=[])
    arguments = parser.parse_args()
    for program in arguments.wine_program:
        if not os.path.exists(program):
            print(f"help options skipped: {program} is not built; build the win32 preset first")
            return 0
    scripts = []
    if arguments.tools:
        tools = os.path.abspath(arguments.tools)
        scripts = sorted(os.path.join(tools, name) for name in os.listdir(tools)
                         if os.path.isfile(os.path.join(tools, name)) and os.access(os.path.join(tools, name), os.X_OK))
    commands = [[program] for program in scripts + arguments.program]
    commands += [["wine", program] for program in arguments.wine_program]
    failures, ran = [], 0
    for command in commands:
        for option, code, stream, text in CASES:
            ran += 1
            title = f"{os.path.basename(command[-1])} {option}"
            with tempfile.TemporaryDirectory(prefix="kestrawing-help-") as sandbox:
                write(sandbox, {"notes.txt": "the user's notes\n", "--help/data.bin": "data\n"})
                before = tree(sandbox)
                try:
                    result = subprocess.run([*command, option], cwd=sandbox, capture_output=True, text=True,
                                            errors="replace", stdin=subprocess.DEVNULL, timeout=30)
                except subprocess.TimeoutExpired:
                    failures.append(f"{title}: still running after 30 s, expected an answer at once")
                    continue
                failures += case_failures(title, result, code, stream, text)
                if tree(sandbox) != before:
                    failures.append(f"{title}: changed the sandbox")
    return report(failures, ran)


if __name__ == "__main__":
    sys.exit(main())
