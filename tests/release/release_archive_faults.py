#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Spoils copies of an unpacked release, and of its archive, in each way that would stop a first
install or mislead its reader, and requires release_archive_check.py to refuse each copy with the
message that names the fault.

  release_archive_faults.py --folder UNPACKED/Kestrawing-<version> --version VERSION
                            --archive Kestrawing-<version>.zip
                            --without-version GaugeSound.dll-without-a-version-resource
"""
import argparse
import shutil
import sys
import tempfile
import zipfile
from pathlib import Path

import binary_patch
import release_archive_check as check

GUIDE = "USER-GUIDE.txt"
README = "GaugeSound/README.txt"
OVERSPEED = "KestrawingSoundDemo/Kestrawing_Overspeed_Tone.xml"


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


def patch(name, change, *arguments):
    """The binary NAME changed by one of binary_patch's changes."""
    def spoil(folder, _):
        path = folder / name
        path.write_bytes(change(path.read_bytes(), *arguments))
    return spoil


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
    ("a gauge file with the release's version", patch("Kestrawing.gau", binary_patch.with_version_field,
                                                     "ProductVersion", "1.1.0"),
     "Kestrawing.gau: version resource: FileVersion 1.0.1, ProductVersion 1.1.0"),
    ("a 64-bit gauge file with another fixed version",
     patch(f"{check.X64}/Kestrawing.gau", binary_patch.with_version_field, "file version", "1.1.0.0"),
     "Kestrawing.gau: version resource: FileVersion 1.0.1, ProductVersion 1.0.1, file version 1.1.0.0"),
    ("a 64-bit GaugeSound.dll of another build",
     patch(f"{check.X64}/GaugeSound.dll", binary_patch.with_version_field, "product version", "9.9.9.9"),
     "GaugeSound.dll: version resource: FileVersion"),
    ("a GaugeSound.dll not stripped whole", patch("GaugeSound/GaugeSound.dll", binary_patch.with_symbol_count, 10),
     "GaugeSound.dll: carries a symbol table of 10 symbols"),
    ("a placeholder left in GaugeSound's README", edit(README, "GaugeSound.dll for Kestrawing", "@VERSION@"),
     "README.txt: expected the version"),
    ("the sound bridge where nothing covers it", edit(GUIDE, "Kestrawing_XMLSound, 712, 660, 1, 1",
                                                     "Kestrawing_XMLSound, 0, 0, 1, 1"),
     "[Window00] places the sound bridge at 0, 0, 1 x 1"),
    ("the sound bridge under a monitor's black corner", edit(GUIDE, "Kestrawing_XMLSound, 712, 660, 1, 1",
                                                            "Kestrawing_XMLSound, 613, 561, 1, 1"),
     "places the sound bridge at 613, 561"),
    ("the sound bridge drawn after the monitor over it",
     edit(GUIDE, "  gauge00=Kestrawing!Kestrawing_XMLSound, 128, 128, 1, 1\n  gauge01=Kestrawing!EDM700_L, 0, 0, 256, 254",
          "  gauge00=Kestrawing!EDM700_L, 0, 0, 256, 254\n  gauge01=Kestrawing!Kestrawing_XMLSound, 128, 128, 1, 1"),
     "[VCockpit01] places the sound bridge at 128, 128"),
    ("a second [Window Titles] section", edit(GUIDE, "  // add these two lines to the existing [Window Titles] section\n", ""),
     "Window01=EDM-700 Left stands in a [Window Titles] section of its own"),
    ("Prepar3D's trust answer not placed", edit(GUIDE, "Prepar3D keeps the answer\nin its settings file Prepar3D.cfg",
                                               "Prepar3D keeps the answer\nin its settings"),
     "expected where Prepar3D keeps the trust answer"),
    ("GaugeSound.log without its bound", edit(GUIDE, "pass 64 KB", "grow"), "expected GaugeSound.log's size bound"),
    ("GaugeSound.log where it cannot be written", edit(GUIDE, "no log is made", "it waits"),
     "expected GaugeSound.log where its folder cannot be written"),
    ("GaugeSound.log left by the uninstall", edit(GUIDE, "  5. Delete GaugeSound.log", "  5. Keep GaugeSound.log"),
     "expected GaugeSound.log removed"),
    ("the uninstall without Prepar3D's trust line", edit(GUIDE, "fsx.cfg\n     or Prepar3D.cfg", "fsx.cfg\n    "),
     "expected the trust answers removed"),
    ("a function of GaugeSound.dll not declared", edit(GUIDE, "  int __cdecl TerminateSounds(void);\n", ""),
     "declares GaugeSound.dll's functions [GaugePlaySound, GaugeStopSound], expected"),
    ("a document of the sources named", edit(GUIDE, "the same files byte for byte,", "the same files byte for byte (docs/release.md),"),
     "names docs/release.md, which the archive does not hold"),
    ("the overspeed text following the tone", edit(OVERSPEED, "%((A:AIRSPEED INDICATED, knots) 200 &gt;)", "%((G:Var1))"),
     "Kestrawing_Overspeed_Tone.xml: its text \"%((G:Var1))"),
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


def rewritten(change):
    """An archive spoilt by rewriting its entries, each ZipInfo through CHANGE."""
    def spoil(source, target):
        with zipfile.ZipFile(source) as original, zipfile.ZipFile(target, "w") as spoilt:
            for info in original.infolist():
                spoilt.writestr(change(info), original.read(info))
    return spoil


def first_entry(change):
    seen = []

    def once(info):
        if not seen:
            seen.append(info)
            change(info)
        return info
    return rewritten(once)


ARCHIVE_CASES = [
    ("an entry its owner alone may read", first_entry(lambda info: setattr(info, "external_attr", 0o100600 << 16)),
     "mode 0o100600 made on system 3, expected a regular file readable by all"),
    ("an entry made on DOS", first_entry(lambda info: setattr(info, "create_system", 0)),
     "made on system 0, expected"),
    ("an entry at the time it was packed", first_entry(lambda info: setattr(info, "date_time", (2027, 1, 4, 9, 0, 0))),
     "expected the fixed 1980-01-01 00:00"),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", type=Path, required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--archive", type=Path, required=True)
    parser.add_argument("--without-version", type=Path, required=True)
    arguments = parser.parse_args()
    failures = []

    def refused(title, problems, expected):
        if not any(expected in problem for problem in problems):
            failures.append(f"{title}: expected a refusal saying \"{expected}\", got {problems or 'none'}")
    with tempfile.TemporaryDirectory(prefix="kestrawing-release-") as work:
        for title, spoil, expected in CASES:
            copy = Path(work) / title.replace(" ", "_")
            shutil.copytree(arguments.folder, copy)
            spoil(copy, arguments)
            refused(title, check.archive_problems(copy, arguments.version), expected)
        for title, spoil, expected in ARCHIVE_CASES:
            copy = Path(work) / (title.replace(" ", "_") + ".zip")
            spoil(arguments.archive, copy)
            refused(title, check.entry_problems(copy, arguments.version), expected)
    return check.report(failures)


if __name__ == "__main__":
    sys.exit(main())
