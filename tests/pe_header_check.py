#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Checks that PE files carry no link time and a valid header checksum: pe_header_check.py FILE..."""
import sys

import pefile


def problems(path):
    image = pefile.PE(path, fast_load=True)
    if image.FILE_HEADER.TimeDateStamp != 0:
        yield f"{path}: file header: time stamp {image.FILE_HEADER.TimeDateStamp}, expected 0"
    if not image.verify_checksum():
        yield (f"{path}: optional header: checksum {image.OPTIONAL_HEADER.CheckSum:#x}, "
               f"expected {image.generate_checksum():#x}")


found = [problem for path in sys.argv[1:] for problem in problems(path)]
for problem in found:
    print(problem, file=sys.stderr)
sys.exit(1 if found else 0)
