# SPDX-License-Identifier: MIT
"""Starting kestrawing-live as the tests and tools drive it: the program prints the address it
serves on its first line of output. The Windows program, kestrawing-live.exe, runs under wine."""
import os
import select
import signal
import subprocess
import uuid

# Set in the program's environment, so that the Windows process wine starts for it can be told
# from any other.
INSTANCE_VARIABLE = "KESTRAWING_LIVE_INSTANCE"


def live_command(program, *arguments):
    """The command that runs PROGRAM with ARGUMENTS: under wine for a Windows program."""
    return ["wine", program, *arguments] if program.endswith(".exe") else [program, *arguments]


def start_live(program, *arguments, stderr=subprocess.PIPE, seconds=20):
    """Starts PROGRAM and returns it with the address it serves. Raises RuntimeError, the program
    killed, when that first line does not come within SECONDS."""
    return start_live_command(live_command(program, *arguments), stderr=stderr, seconds=seconds)


def start_live_command(command, stderr=subprocess.PIPE, seconds=20):
    """As start_live, for a COMMAND that starts the program, such as a Windows command file under
    wine's cmd."""
    instance = uuid.uuid4().hex
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=stderr, stdin=subprocess.DEVNULL, text=True,
                               env=dict(os.environ, **{INSTANCE_VARIABLE: instance}))
    process.instance = instance
    ready, _, _ = select.select([process.stdout], [], [], seconds)
    line = process.stdout.readline() if ready else ""
    if "serving " not in line:
        stop_all(process)
        errors = f" {process.stderr.read()!r}" if process.stderr else ""
        process.wait()
        raise RuntimeError(f"kestrawing-live did not start: {line!r}{errors}")
    return process, line.split("serving ")[1].split()[0]


def program_processes(process):
    """The processes of the system that run PROCESS's program: itself natively; under wine the
    Windows process, which wine's launcher may start beside itself, found by its environment."""
    if process.args[0] != "wine":
        return [process.pid]
    marker = f"{INSTANCE_VARIABLE}={process.instance}".encode()
    found = []
    for name in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{name}/environ", "rb") as environment, open(f"/proc/{name}/cmdline", "rb") as line:
                variables, command = environment.read().split(b"\0"), line.read()
        except OSError:
            continue
        if marker in variables and b"kestrawing-live" in command.lower() and not command.startswith(b"start.exe"):
            found.append(int(name))
    return found


def interrupt(process):
    """Ctrl+C to the program, as a user presses it: SIGINT, which wine hands the Windows program as
    its console's Ctrl+C."""
    for pid in program_processes(process):
        try:
            os.kill(pid, signal.SIGINT)
        except ProcessLookupError:
            pass


def stop_all(process):
    """Kills the program and, under wine, its Windows process."""
    for pid in program_processes(process) + [process.pid]:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def port_of(address):
    return int(address.rstrip("/").rsplit(":", 1)[1])
