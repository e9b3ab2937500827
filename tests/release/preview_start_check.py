#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The release's live preview as a panel developer starts it: a width's Start preview.cmd run
under wine from a copy of the unpacked release in a folder whose name has spaces and letters
beyond ASCII. The preview must serve the page with the archive's own module and GaugeSound.dll,
powered at cruise, with the demo tones as its sound folder; a sound command is logged and its
file found; Ctrl+C stops it cleanly.

  preview_start_check.py --folder UNPACKED/Kestrawing-<version> --width 32|64
"""
import argparse
import json
import shutil
import sys
import tempfile
import time
import urllib.request
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "lib"))
from live_program import interrupt, start_live_command  # noqa: E402


def call(address, path, body=None, method=None):
    request = urllib.request.Request(address.rstrip("/") + path, data=body, method=method,
                                     headers={"Content-Type": "application/json"} if body else {})
    with urllib.request.urlopen(request, timeout=10) as answer:
        return answer.status, answer.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", type=Path, required=True)
    parser.add_argument("--width", choices=["32", "64"], required=True)
    arguments = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="kestrawing-preview-") as work:
        release = Path(work) / "Flugzeug Übung" / arguments.folder.name
        shutil.copytree(arguments.folder, release)
        start = release / "Preview" / f"{arguments.width}-bit" / "Start preview.cmd"
        # --port 0: any free port, added after the start's own options as a user may add any.
        process, address = start_live_command(["wine", "cmd", "/c", str(start), "--port", "0"], seconds=120)
        try:
            state = json.loads(call(address, "/api/state")[1])
            problems = []
            if state["tokens"]["power"] != 1 or state["tokens"]["lights"] != 1:
                problems.append(f"{start}: the monitors start with power {state['tokens']['power']} and lights "
                                f"{state['tokens']['lights']}, expected both on at cruise")
            if not (state["sounds_served"] and state["sounds_played_by_library"]):
                problems.append(f"{start}: expected GaugeSound.dll to play the demo tones' folder")
            call(address, "/api/events", json.dumps([{"write": "XMLSND1", "value": 1}]).encode())
            logged, end = [], time.monotonic() + 10
            while not logged and time.monotonic() < end:
                calls = json.loads(call(address, "/api/state?since=0")[1])["sound_calls"]
                logged = [entry for entry in calls if entry["call"] == "GaugePlaySound"]
                time.sleep(0.2)
            if not logged or logged[0]["path"] != "sound\\Kestra\\SND1.wav":
                problems.append(f"{start}: a 1 in XMLSND1 logged {logged}, expected GaugePlaySound of "
                                "sound\\Kestra\\SND1.wav")
            if call(address, "/sounds/SND1.wav", method="HEAD")[0] != 200:
                problems.append(f"{start}: the demo tone SND1.wav is not found in the sound folder")
        finally:
            interrupt(process)
            output, errors = process.communicate(timeout=30)
        if "kestrawing-live: stopped" not in output:
            problems.append(f"{start}: Ctrl+C did not stop the preview cleanly: {output!r} {errors[-1000:]!r}")
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
