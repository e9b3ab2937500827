# SPDX-License-Identifier: MIT
"""Starting kestrawing-live as the tests and tools drive it: the program prints the address it
serves on its first line of output."""
import select
import subprocess


def start_live(program, *arguments, stderr=subprocess.PIPE, seconds=20):
    """Starts PROGRAM and returns it with the address it serves. Raises RuntimeError, the program
    killed, when that first line does not come within SECONDS."""
    process = subprocess.Popen([program, *arguments], stdout=subprocess.PIPE, stderr=stderr,
                               stdin=subprocess.DEVNULL, text=True)
    ready, _, _ = select.select([process.stdout], [], [], seconds)
    line = process.stdout.readline() if ready else ""
    if "serving " not in line:
        process.kill()
        errors = f" {process.stderr.read()!r}" if process.stderr else ""
        process.wait()
        raise RuntimeError(f"kestrawing-live did not start: {line!r}{errors}")
    return process, line.split("serving ")[1].split()[0]


def port_of(address):
    return int(address.rstrip("/").rsplit(":", 1)[1])
