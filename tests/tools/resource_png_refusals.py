#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs kestrawing_resource_png on bad and good output places in a sandbox of the user's own files:
each case checks the exit code, the message, and that only the run's own new files appeared.

  resource_png_refusals.py --program P --bitmap B.bmp
"""
import argparse
import os
import shutil
import sys

from tools_sandbox import exact_run_failures, report, Link

# Each case: the files it adds, the arguments (BMP is the bitmap), the exit code, the message's
# text, and the paths the run may create.
CASES = [
    ("a .bmp to a new picture", {}, ["BMP", "pictures/face.png"], 0, "", {"pictures", "pictures/face.png"}),
    ("a picture that is there already", {}, ["BMP", "notes.txt"], 2, "notes.txt: already exists", set()),
    ("an empty output", {}, ["BMP", ""], 2, "expected an output directory or .png, got an empty path", set()),
    ("a .bmp to a folder's path", {}, ["BMP", "pictures/"], 2, "pictures/: expected a .png file name", set()),
    ("a picture through a file", {}, ["BMP", "notes.txt/face.png"], 2,
     "notes.txt: expected a folder for the pictures, found a file", set()),
    ("a module's pictures into a file", {"some.gau": "MZ"}, ["some.gau", "notes.txt"], 2,
     "notes.txt: expected a folder for the pictures, found a file", set()),
    ("a module's pictures into a link to nothing", {"some.gau": "MZ", "gone": Link("nowhere")},
     ["some.gau", "gone/pictures"], 2, "gone: expected a folder for the pictures, found a link to nothing", set()),
    ("an input that is not a bitmap", {"fake.bmp": "text\n"}, ["fake.bmp", "face.png"], 2, "fake.bmp: ", set()),
    ("an input that is a folder", {"keep": None}, ["keep", "face.png"], 2,
     "keep: expected a module or .bmp file, found something else", set()),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--bitmap", required=True)
    args = parser.parse_args()
    face = lambda sandbox: shutil.copy(args.bitmap, os.path.join(sandbox, "face.bmp"))
    failures = []
    for title, files, arguments, code, message, created in CASES:
        command = [os.path.abspath(args.program)] + ["face.bmp" if a == "BMP" else a for a in arguments]
        failures += exact_run_failures(title, command, files, "kestrawing-resource-png-", code, message, created, face)
    return report(failures, len(CASES))


if __name__ == "__main__":
    sys.exit(main())
