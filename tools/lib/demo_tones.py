# SPDX-License-Identifier: MIT
"""The demo's wave files: tones of our own making, the same bytes every time. tools/make-demo-sounds
writes them for the bench and the tests; tools/package ships the ones the XML examples play."""
import math
import struct


def riff(rate, channels, bits, data):
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    if len(data) % 2:
        body += b"\0"
    return b"RIFF" + struct.pack("<I", len(body)) + body


def chime():
    """A chime to play once: 0.6 s, 16-bit mono, 22,050 Hz."""
    rate, seconds = 22050, 0.6
    frames = []
    for n in range(int(rate * seconds)):
        t = n / rate
        envelope = math.exp(-6 * t) * min(1.0, t * 200)
        value = envelope * (0.6 * math.sin(2 * math.pi * 880 * t) + 0.3 * math.sin(2 * math.pi * 1320 * t))
        frames.append(round(value * 20000))
    return riff(rate, 1, 16, struct.pack(f"<{len(frames)}h", *frames))


def hum():
    """A hum that loops without a click: 0.5 s, 16-bit stereo, 44,100 Hz."""
    # 110 whole cycles of 220 Hz in half a second: the loop's end meets its start.
    rate, frames = 44100, 22050
    samples = []
    for n in range(frames):
        t = n / rate
        samples += [round(9000 * math.sin(2 * math.pi * 220 * t)), round(9000 * math.sin(2 * math.pi * 220 * t + 0.5))]
    return riff(rate, 2, 16, struct.pack(f"<{len(samples)}h", *samples))


def beep():
    """A two-tone beep that loops: 0.4 s, 8-bit mono, 11,025 Hz."""
    # 0.1 s at 660 Hz, 0.1 s at 990 Hz, 0.2 s quiet; whole cycles in each tone.
    rate = 11025
    samples = []
    for n in range(int(rate * 0.4)):
        t = n / rate
        tone = 660 if t < 0.1 else 990 if t < 0.2 else 0
        samples.append(128 + round(60 * math.sin(2 * math.pi * tone * t)) if tone else 128)
    return riff(rate, 1, 8, bytes(samples))


# Every channel a shipped scenario or XML example plays: SND1 once and SND2 looped by the sound
# demo gauge, SND3 once by the overspeed tone, SND5 and SND200 looped by the sound session.
TONES = {"SND1.wav": chime, "SND2.wav": hum, "SND3.wav": beep, "SND5.wav": hum, "SND200.wav": beep}
