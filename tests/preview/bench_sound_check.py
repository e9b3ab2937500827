#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The sound session's sound.wav: the bench, given the demo's wave files with --sounds, writes
44,100 Hz 16-bit stereo as long as the scenario, silent where nothing plays and sounding where a
play or a loop runs, window by window against the scenario's times. Also checks a sound.wav
already written (run-demo's) with --check FILE.

  bench_sound_check.py --bench BENCH --make-sounds TOOL --scenario sound_session.json
  bench_sound_check.py --check FILE
"""
import argparse
import array
import math
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

RATE = 44100
DURATION = 12
WINDOW = 0.25  # longer than the demo loop's quiet part (SND200.wav: 0.2 s of 0.4 s)
# sound_session.json with the demo's files: SND1 (a 0.6 s chime) at 1 s; the loops SND5 and
# SND200 from 2 s, SND5 stopped at 4 s; the stop-all at 7 s ends SND200 and the SND1 loop begun
# in the same frame; SND5 loops again from 10 s until the pre-kill at 12 s.
SOUNDING = [(1.0, 1.5), (2.0, 7.0), (10.0, 12.0)]
SILENT = [(0.0, 1.0), (7.0, 10.0)]
LOUD_RMS = 300


def windows(start, end):
    t = start
    while t + WINDOW <= end + 1e-9:
        yield t, t + WINDOW
        t += WINDOW


def check(path):
    failures = []
    with wave.open(str(path)) as sound:
        params = (sound.getframerate(), sound.getnchannels(), sound.getsampwidth())
        if params != (RATE, 2, 2):
            return [f"{path}: expected 44100 Hz, 2 channels, 2 bytes a sample, got {params}"]
        if sound.getnframes() != DURATION * RATE:
            failures.append(f"{path}: expected {DURATION * RATE} frames ({DURATION} s), got {sound.getnframes()}")
        samples = array.array("h", sound.readframes(sound.getnframes()))
    if sys.byteorder == "big":
        samples.byteswap()

    def window(start, end):
        return samples[2 * round(start * RATE):2 * round(end * RATE)]

    for start, end in SILENT:
        for a, b in windows(start, end):
            loudest = max(map(abs, window(a, b)), default=0)
            if loudest:
                failures.append(f"{path}: {a:.2f}-{b:.2f} s: expected silence, found samples up to {loudest}")
    for start, end in SOUNDING:
        for a, b in windows(start, end):
            part = window(a, b)
            rms = math.sqrt(sum(s * s for s in part) / max(len(part), 1))
            if rms < LOUD_RMS:
                failures.append(f"{path}: {a:.2f}-{b:.2f} s: expected sound (RMS at least {LOUD_RMS}), got {rms:.0f}")
    return failures


def run_bench(bench, make_sounds, scenario):
    failures = []
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        # A file of the user's own beside the wave files, under a name a temporary file could take.
        (work / "sounds").mkdir()
        (work / "sounds" / ".SND5.wav.partial").write_text("the user's notes\n")
        subprocess.run([make_sounds, work / "sounds"], check=True)
        notes = work / "sounds" / ".SND5.wav.partial"
        if not notes.is_file() or notes.read_text() != "the user's notes\n":
            failures.append("make-demo-sounds wrote over or removed .SND5.wav.partial, a file it did not make")
        result = subprocess.run([bench, "--sounds", work / "sounds", "--out", work / "out", scenario],
                                capture_output=True, text=True)
        if result.returncode != 0:
            return [f"the bench failed ({result.returncode}): {result.stderr}"]
        failures += check(work / "out" / "sound_session" / "sound.wav")
        stamp = (work / "out" / "sound_session" / ".kestrawing-output").read_text()
        if "sound.wav" not in stamp.split():
            failures.append("sound.wav is not listed in the output's stamp file")
        # A --sounds that is no folder: refused before anything runs.
        result = subprocess.run([bench, "--sounds", work / "missing", "--out", work / "out2", scenario],
                                capture_output=True, text=True)
        expected = f"--sounds {work / 'missing'}: expected a folder holding SND1.wav ... SND200.wav"
        if result.returncode != 2 or expected not in result.stderr or (work / "out2").exists():
            failures.append(f"a missing --sounds folder: expected exit 2 and \"{expected}\", got "
                            f"{result.returncode}: {result.stderr}")
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench")
    parser.add_argument("--make-sounds")
    parser.add_argument("--scenario")
    parser.add_argument("--check")
    args = parser.parse_args()
    failures = check(Path(args.check)) if args.check else run_bench(args.bench, args.make_sounds, args.scenario)
    for failure in failures:
        print(failure)
    if not failures:
        print("sound.wav: silent and sounding where the scenario says")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
