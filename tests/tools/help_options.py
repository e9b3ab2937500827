#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs every script of tools/ and every program given with -h and with --help from a sandbox
folder of the user's own files: each must print its usage on standard output, exit 0 at once
(before any build or install) and leave every file as it was.

  help_options.py --tools TOOLS_FOLDER [--program PROGRAM]...
"""
import argparse
import os
import subprocess
import sys
import tempfile

from tools_sandbox import report, tree, write


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tools", required=True)
    parser.add_argument("--program", action="append", default=[])
    arguments = parser.parse_args()
    tools = os.path.abspath(arguments.tools)
    scripts = sorted(os.path.join(tools, name) for name in os.listdir(tools)
                     if os.path.isfile(os.path.join(tools, name)) and os.access(os.path.join(tools, name), os.X_OK))
    failures, ran = [], 0
    for program in scripts + arguments.program:
        for option in ["-h", "--help"]:
            ran += 1
            title = f"{os.path.basename(program)} {option}"
            with tempfile.TemporaryDirectory(prefix="kestrawing-help-") as sandbox:
                write(sandbox, {"notes.txt": "the user's notes\n", "--help/data.bin": "data\n"})
                before = tree(sandbox)
                try:
                    result = subprocess.run([program, option], cwd=sandbox, capture_output=True, text=True,
                                            errors="replace", stdin=subprocess.DEVNULL, timeout=30)
                except subprocess.TimeoutExpired:
                    failures.append(f"{title}: still running after 30 s, expected its usage at once")
                    continue
                if result.returncode != 0:
                    failures.append(f"{title}: exit {result.returncode}, expected 0; stderr: {result.stderr.strip()}")
                if "usage" not in result.stdout.lower():
                    failures.append(f"{title}: no usage on standard output: {result.stdout.strip()!r}")
                if tree(sandbox) != before:
                    failures.append(f"{title}: changed the sandbox")
    return report(failures, ran)


if __name__ == "__main__":
    sys.exit(main())
