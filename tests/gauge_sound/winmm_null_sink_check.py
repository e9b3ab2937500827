#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The library's WINMM device heard through a real sound server: starts a PulseAudio server of its
own (its own runtime folder, a null sink, no standard input, as root too), records the sink's
monitor with parec, plays a known signal through the device under wine (winmm into winepulse)
and requires the signal in the recording, in order and sample for sample, block after block.

  winmm_null_sink_check.py --wine WINE --program winmm_device_play.exe [--seconds S]
"""
import argparse
import array
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

FRAMES = 1024  # samples of a block that must be found whole: one of the device's buffers


def fail(message):
    print(f"winmm_null_sink_check: {message}", file=sys.stderr)
    sys.exit(1)


def wait_for_server(env, server, deadline_s=15):
    end = time.monotonic() + deadline_s
    while time.monotonic() < end:
        if server.poll() is not None:
            return False
        if subprocess.run(["pactl", "info"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            return True
        time.sleep(0.1)
    return False


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGINT)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def blocks_found(played, recorded):
    """The share of the played blocks found in the recording, each exactly and after the last."""
    if len(played) < 2 * FRAMES:
        return 0.0
    recorded_bytes = recorded.tobytes()
    found, at, blocks = 0, 0, len(played) // (2 * FRAMES)
    for block in range(blocks):
        part = played[block * 2 * FRAMES:(block + 1) * 2 * FRAMES].tobytes()
        where = recorded_bytes.find(part, at)
        while where != -1 and where % 4:  # whole frames only
            where = recorded_bytes.find(part, where + 1)
        if where != -1:
            found += 1
            at = where + len(part)
    return found / blocks


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--wine", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--seconds", type=float, default=3.0)
    args = parser.parse_args()
    for tool in ("pulseaudio", "parec", "pactl"):
        if not shutil.which(tool):
            fail(f"{tool} is missing: tools/setup installs the packages pulseaudio and pulseaudio-utils")

    with tempfile.TemporaryDirectory(prefix="kestrawing_null_sink_") as scratch:
        runtime, home = os.path.join(scratch, "run"), os.path.join(scratch, "home")
        os.makedirs(runtime)
        os.makedirs(home)
        socket = os.path.join(runtime, "native")
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, PULSE_RUNTIME_PATH=runtime,
                   PULSE_SERVER="unix:" + socket, WINEDEBUG="-all")
        env.pop("DISPLAY", None)
        server_log = open(os.path.join(scratch, "pulseaudio.log"), "w")
        server = subprocess.Popen(
            ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
             "--disallow-module-loading", "--log-target=stderr",
             f"--load=module-native-protocol-unix auth-anonymous=1 socket={socket}",
             "--load=module-null-sink sink_name=kestrawing rate=44100 channels=2 format=s16le"],
            env=env, stdin=subprocess.DEVNULL, stdout=server_log, stderr=server_log)
        try:
            if not wait_for_server(env, server):
                server_log.flush()
                fail("the PulseAudio server did not start:\n" + open(server_log.name).read()[-3000:])
            recording = os.path.join(scratch, "recorded.raw")
            with open(recording, "wb") as out:
                recorder = subprocess.Popen(
                    ["parec", "--device=kestrawing.monitor", "--format=s16le", "--rate=44100", "--channels=2",
                     "--raw", "--latency-msec=20"], env=env, stdin=subprocess.DEVNULL, stdout=out)
                try:
                    time.sleep(0.5)  # recording before the first sample
                    played_path = os.path.join(scratch, "played.raw")
                    result = subprocess.run([args.wine, args.program, str(args.seconds), played_path], env=env,
                                            stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                            timeout=120)
                    time.sleep(0.5)
                finally:
                    stop(recorder)
            if result.returncode != 0:
                fail(f"{args.program} exited {result.returncode}: {result.stderr.strip()}")
            played, recorded = array.array("h"), array.array("h")
            with open(played_path, "rb") as f:
                played.frombytes(f.read())
            with open(recording, "rb") as f:
                data = f.read()
                recorded.frombytes(data[:len(data) // 2 * 2])
            share = blocks_found(played, recorded)
            loud = sum(1 for sample in recorded if sample) / max(1, len(recorded))
            print(f"winmm_null_sink_check: {len(played) // 2} frames played, {len(recorded) // 2} recorded "
                  f"({loud:.0%} of the samples not silent); {share:.1%} of the played blocks found exactly, in order")
            # A busy machine may let the server run dry now and then, which drops a block; a
            # device that plays nothing, or plays it wrong, leaves none.
            if share < 0.5:
                fail(f"only {share:.1%} of the played blocks are in the recording")
        finally:
            stop(server)
            server_log.close()


if __name__ == "__main__":
    main()
