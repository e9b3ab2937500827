#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs kestrawing_bitmap_generator into good and bad folders in a sandbox of the user's own
files: each case checks the exit code, the message, and that only the run's own files changed.

  bitmap_generator_refusals.py --program P
"""
import argparse
import os
import sys

from tools_sandbox import outcome_failures, report, run_in_sandbox, Link

BITMAPS = ["bar_mask.bmp", "cht_mark.bmp", "egt_bar.bmp", "lean_find.bmp", "monitor_face.bmp",
           "monitor_face_dim.bmp", "selection_mark.bmp", "sound_gauge.bmp"]
RECORD = ".kestrawing-bitmaps"
HEADING = "kestrawing bitmaps; the bitmap generator replaces only these files:\n"
WRITTEN = {f"out/{name}" for name in BITMAPS + [RECORD]}
OURS = {f"out/{name}": "an earlier run's drawing\n" for name in BITMAPS}
OURS[f"out/{RECORD}"] = HEADING + "".join(name + "\n" for name in BITMAPS)

# Each case: the files it adds, the arguments, the exit code, the message's text, and the paths
# the run may change.
CASES = [
    ("into an empty folder", {"out": None}, ["out"], 0, "", WRITTEN),
    ("over an earlier run's files, beside a file of the user's",
     {**OURS, "out/notes.txt": "mine\n"}, ["out"], 0, "", WRITTEN),
    ("into a folder that is not there", {}, ["out"], 2, "out: expected a folder for the bitmaps, found nothing",
     set()),
    ("into a file", {}, ["notes.txt"], 2, "notes.txt: expected a folder for the bitmaps, found a file", set()),
    ("over a bitmap of the user's", {"out/egt_bar.bmp": "mine\n"}, ["out"], 2,
     "out/egt_bar.bmp: expected no file there or one the bitmap generator wrote", set()),
    ("over a bitmap the record does not list", {**OURS, f"out/{RECORD}": HEADING + "".join(f"{name}\n" for name in BITMAPS if name != "egt_bar.bmp")},
     ["out"], 2, "out/egt_bar.bmp: expected no file there or one the bitmap generator wrote", set()),
    ("over a record of another program", {f"out/{RECORD}": "mine\n"}, ["out"], 2,
     f"out/{RECORD}: expected the record the bitmap generator writes, found another file", set()),
    ("through a link the record lists", {**OURS, "out/egt_bar.bmp": Link("../notes.txt")}, ["out"], 2,
     "out/egt_bar.bmp: expected no file there or one the bitmap generator wrote", set()),
    ("with an argument past the font folder", {"out": None}, ["out", "fonts", "more"], 2,
     "expected an output directory and at most a font directory, got 3 arguments", set()),
    ("with a font folder that is not there", {"out": None}, ["out", "fonts"], 2,
     "fonts: expected the folder of the DejaVu fonts, found nothing", set()),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    args = parser.parse_args()
    failures = []
    for title, files, arguments, code, message, created in CASES:
        result, changed = run_in_sandbox([os.path.abspath(args.program), *arguments], files,
                                         "kestrawing-bitmap-generator-")
        failures += outcome_failures(title, result, code, [message])
        if changed - created:
            failures.append("%s: changed %s, expected only %s" % (title, sorted(changed), sorted(created)))
    return report(failures, len(CASES))


if __name__ == "__main__":
    sys.exit(main())
