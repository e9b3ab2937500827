#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Spoils copies of an unpacked release in each way that would stop a first install, and requires
release_archive_check.py to refuse each copy with the message that names the fault.

  release_archive_faults.py --folder UNPACKED/Kestrawing-<version> --version VERSION
                            --without-version GaugeSound.dll-without-a-version-resource
"""
import argparse
import shutil
import sys
import tempfile
from pathlib import Path

import release_archive_check as check

GUIDE = "USER-GUIDE.txt"


def edit(name, old, new):
    def spoil(folder, _):
        path = folder / name
        text = path.read_text(encoding="utf-8")
        if old not in text:
            raise AssertionError(f"{path}: holds no \"{old}\" to spoil")
        path.write_text(text.replace(old, new, 1), encoding="utf-8")
    return spoil


def remove(name):
    return lambda folder, _: (folder / name).unlink()


def write(name, data):
    return lambda folder, _: (folder / name).parent.mkdir(parents=True, exist_ok=True) or (folder / name).write_bytes(data)


def replace_library(folder, arguments):
    shutil.copyfile(arguments.without_version, folder / "GaugeSound" / "GaugeSound.dll")


def copy(source, target):
    return lambda folder, _: shutil.copyfile(folder / source, folder / target)


# Each case: what is spoilt, how, and the words of the refusal.
CASES = [
    ("a gap in a window's gauge numbers", edit(GUIDE, "gauge05=Kestrawing!EDM700_L", "gauge07=Kestrawing!EDM700_L"),
     "numbers gauge07 after 5 line(s) of gauge, expected gauge05"),
    ("a monitor past a 1024-wide panel", edit(GUIDE, "818, 560, 200, 199", "830, 410, 200, 199"),
     "Kestrawing!EDM700_R ends at x = 1030"),
    ("a monitor out of its aspect", edit(GUIDE, "612, 560, 200, 199", "612, 560, 200, 150"),
     "expected the face's 400 x 397 aspect"),
    ("a pop-up window without its title", edit(GUIDE, "  Window02=EDM-700 Right\n", ""),
     "[Window02] has no line in a [Window Titles] section"),
    ("a pop-up window without its ident", edit(GUIDE, "  ident=10701\n", ""),
     "[Window01]: expected a complete pop-up window at 400 x 397"),
    ("no virtual cockpit section", edit(GUIDE, "  [VCockpit01]\n", "  [VirtualCockpit]\n"),
     "expected a [VCockpitNN] section placing the monitors"),
    ("no pop-up window section heading", edit(GUIDE, "\n4. A pop-up window for the monitors\n", "\n4. Windows\n"),
     "expected a section on the pop-up window"),
    ("a placeholder left for the version", edit(GUIDE, "This archive holds Kestrawing", "@VERSION@"),
     "expected the version"),
    ("a file named that does not ship", edit(GUIDE, "the whole text is in LICENSE.txt", "the whole text is in COPYING.txt"),
     "names COPYING.txt, which the archive does not hold"),
    ("a file shipped that the guide does not list", write("Extras/notes.txt", b"notes\r\n"), "Extras/notes.txt"),
    ("a channel of an example without its wave", remove("DemoSounds/SND2.wav"),
     "plays channel 2, expected SND2.wav in the archive"),
    ("a wave that does not play", write("DemoSounds/SND3.wav", b"RIFF\x04\x00\x00\x00WAVE"),
     "SND3.wav: expected a PCM wave file"),
    ("a notice missing", remove("Notices/MinGW-w64-runtime.txt"), "expected a notice holding \"License: ZPL-2.1\""),
    ("a GaugeSound.dll without a version", replace_library, "version resource: none"),
    ("the 32-bit gauge file in the 64-bit folder", copy("Kestrawing.gau", f"{check.X64}/Kestrawing.gau"),
     "Kestrawing.gau: machine 0x14c, optional header 0x10b; expected a 64-bit file (machine 0x8664, PE32+)"),
    ("a 64-bit gauge file that is the library", copy(f"{check.X64}/GaugeSound.dll", f"{check.X64}/Kestrawing.gau"),
     "Kestrawing.gau: exports [GaugePlaySound, GaugeStopSound, TerminateSounds], "
     "expected exactly [ImportTable, Linkage]"),
    ("the 32-bit live program in the 64-bit folder",
     copy("Preview/32-bit/kestrawing-live.exe", "Preview/64-bit/kestrawing-live.exe"),
     "kestrawing-live.exe: machine 0x14c, expected a 64-bit program"),
    ("a live program that is the gauge file", copy("Kestrawing.gau", "Preview/32-bit/kestrawing-live.exe"),
     "kestrawing-live.exe: machine 0x14c, expected a 32-bit program"),
    ("a live program importing beyond Windows 7", copy("GaugeSound/GaugeSound.dll", "Preview/32-bit/kestrawing-live.exe"),
     "expected only functions on the list of those Windows 7 has"),
    ("the 64-bit start naming the 32-bit gauge file",
     edit("Preview/64-bit/Start preview.cmd", "Prepar3D-v4-and-later-64bit\\Kestrawing.gau", "Kestrawing.gau"),
     "expected a start that names ../../Prepar3D-v4-and-later-64bit/Kestrawing.gau"),
    ("a start naming a file the archive does not hold",
     edit("Preview/32-bit/Start preview.cmd", "..\\Scenarios\\cruise.json", "..\\Scenarios\\climb.json"),
     "names ../Scenarios/climb.json, which the archive does not hold there"),
    ("the Boost notice missing", remove("Notices/Boost.txt"), "expected a notice holding \"Boost Software License"),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", type=Path, required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--without-version", type=Path, required=True)
    arguments = parser.parse_args()
    failures = []
    with tempfile.TemporaryDirectory(prefix="kestrawing-release-") as work:
        for title, spoil, expected in CASES:
            copy = Path(work) / title.replace(" ", "_")
            shutil.copytree(arguments.folder, copy)
            spoil(copy, arguments)
            problems = check.archive_problems(copy, arguments.version)
            if not any(expected in problem for problem in problems):
                failures.append(f"{title}: expected a refusal saying \"{expected}\", got {problems or 'none'}")
    return check.report(failures)


if __name__ == "__main__":
    sys.exit(main())
