#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs glyph_atlas_maker among the user's own files: each case checks the exit code, the
message, and that nothing but the run's own new tables appeared.

  glyph_atlas_maker_refusals.py --program P --font FONT.ttf
"""
import argparse
import os
import shutil
import sys

from tools_sandbox import exact_run_failures, report

# Each case: the files it adds, the arguments (the font is font.ttf), the exit code, the
# message's text, and the paths the run may create.
CASES = [
    ("new tables", {}, ["font.ttf", "atlas.cpp", "30", "12"], 0, "", {"atlas.cpp"}),
    ("over a file of the user's", {}, ["font.ttf", "notes.txt", "30"], 1, "notes.txt: cannot create the file", set()),
    ("a font that is not one", {"fake.ttf": "text\n"}, ["fake.ttf", "atlas.cpp", "30"], 1,
     "fake.ttf: cannot load the font", set()),
    ("a font that is a folder", {}, ["keep", "atlas.cpp", "30"], 1, "keep: cannot load the font", set()),
    ("a height with letters after it", {}, ["font.ttf", "atlas.cpp", "30px"], 2,
     "PIXEL_HEIGHT 30px: expected a whole number from 1 to 512", set()),
    ("a height of nothing", {}, ["font.ttf", "atlas.cpp", "0"], 2, "PIXEL_HEIGHT 0: expected a whole number", set()),
    ("a height past the largest", {}, ["font.ttf", "atlas.cpp", "99999999999999999999"], 2,
     "PIXEL_HEIGHT 99999999999999999999: expected", set()),
    ("no height", {}, ["font.ttf", "atlas.cpp"], 2, "expected a font, an output file and at least one pixel height",
     set()),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--font", required=True)
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    font = lambda sandbox: shutil.copy(args.font, os.path.join(sandbox, "font.ttf"))
    failures = []
    for title, files, arguments, code, message, created in CASES:
        failures += exact_run_failures(title, [program, *arguments], files, "kestrawing-glyph-atlas-", code, message,
                                       created, font)
    return report(failures, len(CASES))


if __name__ == "__main__":
    sys.exit(main())
