#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Checks the text files of an unpacked release as a Windows user opens them: every line ends
with CR LF, which Notepad on Windows XP and 7 needs to show lines at all, and the user guide
holds the sections a panel developer looks for.

  release_texts_check.py --guide USER-GUIDE.txt TEXT_FILE...
"""
import argparse
import sys

GUIDE_SECTIONS = [
    "Supported simulators and Windows versions",
    "Installing the gauge file",
    "The panel.cfg lines",
    "A pop-up window for the monitors",
    "The virtual cockpit",
    "GaugeSound.dll: the sound library",
    "The sound folder and the wave format",
    "The sound protocol: commands and the handshake",
    "The XML examples",
    "How the EDM-700 monitors behave",
    "Night and panel lighting",
    "The readout font",
    "Uninstalling",
    "Troubleshooting by symptom",
    "Checking the files",
    "Version, history and reporting a fault",
    "Licence and notices",
]


def line_end_problems(path):
    with open(path, "rb") as file:
        data = file.read()
    if not data.endswith(b"\r\n"):
        return [f"{path}: expected the last line to end with CR LF, found {data[-2:]!r}"]
    for number, line in enumerate(data.split(b"\r\n")[:-1], start=1):
        if b"\n" in line or b"\r" in line:
            lone = "LF" if b"\n" in line else "CR"
            return [f"{path}:{number}: expected CR LF line ends only, found a lone {lone}"]
    return []


def guide_problems(path):
    with open(path, encoding="utf-8") as file:
        headings = [line.strip() for line in file]
    # A section is a numbered heading line, such as "4. GaugeSound.dll: the sound library".
    titles = {line.split(". ", 1)[1] for line in headings if ". " in line and line.split(". ", 1)[0].isdigit()}
    return [f"{path}: expected a section \"{section}\", found none" for section in GUIDE_SECTIONS
            if section not in titles]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--guide", required=True)
    parser.add_argument("texts", nargs="+")
    arguments = parser.parse_args()
    problems = guide_problems(arguments.guide)
    for path in arguments.texts:
        problems += line_end_problems(path)
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
