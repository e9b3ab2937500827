#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs kestrawing_live_icon among the user's own files: each case checks the exit code, the
message, and that nothing but the run's own new icon appeared.

  live_icon_refusals.py --program P --bitmap FACE.bmp
"""
import argparse
import os
import shutil
import sys

from tools_sandbox import exact_run_failures, report

# Each case: the files it adds, the arguments (the face is face.bmp), the exit code, the
# message's text, and the paths the run may create.
CASES = [
    ("a new icon", {}, ["face.bmp", "icon.png", "32"], 0, "", {"icon.png"}),
    ("over a file of the user's", {}, ["face.bmp", "notes.txt", "32"], 1, "notes.txt: cannot create the file", set()),
    ("a face that is not a bitmap", {"fake.bmp": "text\n"}, ["fake.bmp", "icon.png", "32"], 1, "fake.bmp: ", set()),
    ("a face that is a folder", {}, ["keep", "icon.png", "32"], 1, "keep: expected a file, found a folder", set()),
    ("a size past the face", {}, ["face.bmp", "icon.png", "99999999999999999999"], 2,
     "SIZE 99999999999999999999: expected a whole number from 1 to", set()),
    ("a size with letters after it", {}, ["face.bmp", "icon.png", "12abc"], 2, "SIZE 12abc: expected a whole number",
     set()),
    ("no size", {}, ["face.bmp", "icon.png"], 2, "expected 3 arguments, got 2", set()),
    ("a size of nothing", {}, ["face.bmp", "icon.png", "0"], 2, "SIZE 0: expected a whole number", set()),
    # The face is 400 x 397: each side of the icon must cover at least a pixel of it.
    ("the face's height", {}, ["face.bmp", "icon.png", "397"], 0, "", {"icon.png"}),
    ("a size just past the face's height", {}, ["face.bmp", "icon.png", "398"], 2,
     "SIZE 398: expected a whole number from 1 to 397", set()),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--bitmap", required=True)
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    face = lambda sandbox: shutil.copy(args.bitmap, os.path.join(sandbox, "face.bmp"))
    failures = []
    for title, files, arguments, code, message, created in CASES:
        failures += exact_run_failures(title, [program, *arguments], files, "kestrawing-live-icon-", code, message,
                                       created, face)
    return report(failures, len(CASES))


if __name__ == "__main__":
    sys.exit(main())
