#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Runs tools/package with built binaries changed in one respect each and requires it to refuse
each run, naming the fault, with nothing written: a GaugeSound.dll importing what its Windows
lacks, one exporting more than its three entries, a 64-bit GaugeSound.dll whose version differs
from the 32-bit one's in any one field, and a gauge file whose version is not the module's own in
any one field.

  package_refusals.py --package tools/package --module Kestrawing.gau --module-64 Kestrawing.gau
                      --extra-export LIBRARY.dll --work FOLDER
"""
import argparse
import shutil
import subprocess
import sys
from pathlib import Path

import pefile

import binary_patch

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "lib"))
from version_resource import version_record  # noqa: E402


def changed(value):
    """VALUE, a version string or four numbers, with its last digit another one."""
    return value[:-1] + ("1" if value[-1] != "1" else "2")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--package", "--module", "--module-64", "--extra-export", "--work"):
        parser.add_argument(option, type=Path, required=True)
    arguments = parser.parse_args()
    built = {"module": arguments.module, "gauge-sound": arguments.module.parent / "GaugeSound.dll",
             "module-64": arguments.module_64, "gauge-sound-64": arguments.module_64.parent / "GaugeSound.dll"}
    release = version_record(pefile.PE(str(built["gauge-sound"])))
    module = version_record(pefile.PE(str(built["module"])))

    # Each case: what is changed, the file (by its option) and its new bytes, the exit status and
    # the words of the refusal, one phrase or several.
    def patched(option, change, *change_arguments):
        return option, lambda: change(built[option].read_bytes(), *change_arguments)
    cases = [
        ("a 32-bit GaugeSound.dll importing what Windows XP lacks",
         *patched("gauge-sound", binary_patch.with_import_renamed, "TlsGetValue", "FlsGetValue"),
         1, "GaugeSound.dll: imports KERNEL32.dll!FlsGetValue"),
        ("a 64-bit GaugeSound.dll importing from beyond Windows' own libraries",
         *patched("gauge-sound-64", binary_patch.with_import_renamed, "WINMM.dll", "WINPT.dll"),
         1, "GaugeSound.dll: imports from WINPT.dll"),
        ("a GaugeSound.dll with a fourth export", "gauge-sound", arguments.extra_export.read_bytes,
         2, "found GaugePlaySound, GaugeSoundVolume, GaugeStopSound, TerminateSounds in a 32-bit file"),
    ]
    for field, value in release.items():
        cases.append((f"a 64-bit GaugeSound.dll of another {field}",
                      *patched("gauge-sound-64", binary_patch.with_version_field, field, changed(value)),
                      2, ("GaugeSound.dll: version resource: ", f"{field} {changed(value)}")))
    for field, value in module.items():
        cases.append((f"a gauge file of another {field}",
                      *patched("module", binary_patch.with_version_field, field, changed(value)),
                      2, ("Kestrawing.gau: version resource: ", f"{field} {changed(value)}", "the module's own")))
    cases.append(("a 64-bit gauge file of another ProductVersion",
                  *patched("module-64", binary_patch.with_version_field, "ProductVersion", changed(module["ProductVersion"])),
                  2, f"ProductVersion {changed(module['ProductVersion'])}"))

    failures = []
    shutil.rmtree(arguments.work, ignore_errors=True)
    for number, (title, option, data, code, expected) in enumerate(cases):
        case = arguments.work / f"case{number:02d}"
        files = dict(built)
        files[option] = case / "changed" / built[option].name
        files[option].parent.mkdir(parents=True)
        files[option].write_bytes(data())
        out = case / "out"
        command = [arguments.package, *(word for name, path in files.items() for word in (f"--{name}", path)),
                   "--out", out]
        result = subprocess.run(command, capture_output=True, text=True)
        written = sorted(path.name for path in out.glob("*")) if out.is_dir() else []
        phrases = (expected,) if isinstance(expected, str) else expected
        if result.returncode != code or not all(phrase in result.stderr for phrase in phrases) or written:
            failures.append(f"{title}: exit {result.returncode}, stderr {result.stderr.strip()!r}, wrote {written}; "
                            f"expected exit {code}, {' and '.join(map(repr, phrases))} and nothing written")
    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{len(cases) - len(failures)} of {len(cases)} refusals as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
