#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The live program draws no picture (its page does), so it links no drawing library: neither
needs one at run time nor holds one's code.

  live_drawing_libraries.py --readelf READELF --nm NM PROGRAM"""
import argparse
import re
import subprocess
import sys

LIBRARIES = re.compile(r"\[(lib(png|freetype|gif)[^\]]*)\]")
SYMBOLS = re.compile(r"^\S*\s*[A-Za-z] ((png_|FT_|EGif|DGif)\w*)", re.MULTILINE)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--readelf", required=True)
    parser.add_argument("--nm", required=True)
    parser.add_argument("program")
    arguments = parser.parse_args()
    needed = subprocess.run([arguments.readelf, "-d", arguments.program], capture_output=True, text=True, check=True)
    symbols = subprocess.run([arguments.nm, arguments.program], capture_output=True, text=True, check=True)
    failures = [f"{arguments.program}: needs {match[1]}" for match in LIBRARIES.finditer(needed.stdout)]
    failures += [f"{arguments.program}: holds {name}" for name in sorted({m[1] for m in SYMBOLS.finditer(symbols.stdout)})]
    for failure in failures[:20]:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
