#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The table of wave formats through the bench: a scenario plays SND1.wav, SND2.wav, ... one
after another; in sound.wav each playable one sounds in its half second, and each that cannot
play is silent there and named on stderr with the reader's reason.

  bench_formats_check.py --bench BENCH --write-formats PROGRAM
"""
import argparse
import array
import json
import math
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

RATE = 44100
SPACING = 0.5  # seconds from one play to the next; each tone lasts 0.3 s
LOUD_RMS = 2000


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench", required=True)
    parser.add_argument("--write-formats", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as temp:
        folder = Path(temp)
        sounds = folder / "sounds"
        sounds.mkdir()
        listing = subprocess.run([args.write_formats, str(sounds)], check=True, capture_output=True, text=True).stdout
        cases = [line.split("\t") for line in listing.splitlines()]
        events = [{"t": 0, "set": "power", "value": 1}]
        for index, (name, _, _) in enumerate(cases):
            events.append({"t": SPACING * (index + 1), "write": "XMLSND" + name[3:-4], "value": 1})
        scenario = folder / "formats.json"
        scenario.write_text(json.dumps({"name": "formats", "description": "every format of the table, in turn",
                                        "duration": SPACING * (len(cases) + 2), "events": events}))
        run = subprocess.run([args.bench, "--sounds", str(sounds), "--out", str(folder / "out"), str(scenario)],
                             capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stderr, file=sys.stderr)
            return 1
        with wave.open(str(folder / "out" / "formats" / "sound.wav")) as sound:
            samples = array.array("h", sound.readframes(sound.getnframes()))
    if sys.byteorder == "big":
        samples.byteswap()
    failures = []
    for index, (name, kind, refusal) in enumerate(cases):
        start = round(SPACING * (index + 1) * RATE) + 500
        window = samples[2 * start:2 * (start + round(0.25 * RATE))]
        rms = math.sqrt(sum(s * s for s in window) / len(window))
        if refusal:
            named = [line for line in run.stderr.splitlines() if f"{name}: byte " in line and refusal in line]
            if len(named) != 1 or rms:
                failures.append(f"{name} ({kind}): expected silence and one line naming '{refusal}', found rms "
                                f"{rms:.0f} and {len(named)} lines")
        elif rms < LOUD_RMS:
            failures.append(f"{name} ({kind}): expected its tone, found rms {rms:.0f}")
        else:
            print(f"{name} ({kind}): plays, rms {rms:.0f}")
    for name, kind, refusal in cases:
        if refusal:
            print(f"{name} ({kind}): refused: {refusal}")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
