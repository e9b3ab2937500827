#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The bench's sound of the demo session against the same session mixed from files that sox's
very-high-quality resampler (rate -v) converted to 44,100 Hz: the calls of sound.trace played at
their times, as the library plays them (an alias replaces its sound, loops only under an alias,
a stop, a terminate), summed and clipped. Prints the signal-to-difference ratio over the whole
session and fails below 70 dB.

  resampler_versus_sox.py --bench BENCH --make-sounds TOOL --scenario sound_session.json [--sox SOX]
"""
import argparse
import array
import math
import shlex
import struct
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

RATE = 44100
BOUND_DB = 70.0


def resampled(sox, path, folder, looped):
    """The file at 44,100 Hz as floats of full scale 1, and its channel count. A loop is converted
    as it plays, its end running on into its start: the middle of three copies in a row."""
    with wave.open(str(path)) as sound:
        channels, frames = sound.getnchannels(), sound.getnframes()
        params, data = sound.getparams(), sound.readframes(frames)
    source = path
    if looped:
        source = folder / (path.stem + ".looped.wav")
        with wave.open(str(source), "wb") as out:
            out.setparams(params)
            out.writeframes(data * 3)
    out = folder / (path.stem + (".looped" if looped else "") + ".f32")
    subprocess.run([sox, str(source), "-e", "floating-point", "-b", "32", "-t", "raw", str(out), "rate", "-v",
                    str(RATE)], check=True)
    samples = array.array("f")
    samples.frombytes(out.read_bytes())
    if sys.byteorder == "big":
        samples.byteswap()
    if looped:
        third = len(samples) // channels // 3
        samples = samples[third * channels:2 * third * channels]
    return samples, channels


def calls(trace):
    for line in trace.read_text().splitlines():
        if line.startswith("#") or not line.strip():
            continue
        time, call, path, alias, loop = shlex.split(line.replace("\\", "\\\\"))
        yield float(time), call, path, alias, loop == "1"


def reference_mix(trace, sounds, sox, folder, frames):
    left = [0.0] * frames
    right = [0.0] * frames
    voices = []  # [alias, samples, channels, loop, position]
    cache = {}
    events = list(calls(trace))
    for index, (time, call, path, alias, loop) in enumerate(events):
        start = round(time * RATE)
        end = round(events[index + 1][0] * RATE) if index + 1 < len(events) else frames
        if call == "GaugePlaySound":
            name = path.replace("\\", "/").split("/")[-1]
            looped = loop and alias != ""
            if (name, looped) not in cache:
                cache[name, looped] = resampled(sox, sounds / name, folder, looped)
            samples, channels = cache[name, looped]
            voice = [alias, samples, channels, looped, 0]
            same = [v for v in voices if alias and v[0] == alias]
            if same:
                voices[voices.index(same[0])] = voice
            else:
                voices.append(voice)
        elif call == "GaugeStopSound":
            voices = [v for v in voices if not alias or v[0] != alias]
        elif call == "TerminateSounds":
            voices = []
        for voice in voices:
            _, samples, channels, looped, position = voice
            length = len(samples) // channels
            for n in range(start, min(end, frames)):
                if position >= length:
                    if not looped:
                        break
                    position = 0
                at = position * channels
                left[n] += samples[at]
                right[n] += samples[at + channels - 1]
                position += 1
            voice[4] = position
        voices = [v for v in voices if v[3] or v[4] < len(v[1]) // v[2]]
    return left, right


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench", required=True)
    parser.add_argument("--make-sounds", required=True)
    parser.add_argument("--scenario", required=True)
    parser.add_argument("--sox", default="sox")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as temp:
        folder = Path(temp)
        sounds = folder / "sounds"
        subprocess.run([args.make_sounds, str(sounds)], check=True)
        subprocess.run([args.bench, "--sounds", str(sounds), "--out", str(folder / "out"), args.scenario],
                       check=True, stdout=subprocess.DEVNULL)
        run = folder / "out" / Path(args.scenario).stem
        with wave.open(str(run / "sound.wav")) as sound:
            frames = sound.getnframes()
            played = array.array("h", sound.readframes(frames))
        if sys.byteorder == "big":
            played.byteswap()
        left, right = reference_mix(run / "sound.trace", sounds, args.sox, folder, frames)
    signal = difference = 0.0
    for n in range(frames):
        for side, reference in ((0, left[n]), (1, right[n])):
            expected = max(-32768.0, min(32767.0, reference * 32768))
            signal += expected * expected
            difference += (played[2 * n + side] - expected) ** 2
    ratio = 10 * math.log10(signal / difference) if difference else math.inf
    print(f"the demo session's sound against sox's very-high-quality resampler: {ratio:.1f} dB signal to difference "
          f"(at least {BOUND_DB:.0f})")
    return 0 if ratio >= BOUND_DB else 1


if __name__ == "__main__":
    sys.exit(main())
