#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the real bench programs on bad and good input in a sandbox folder full of the user's own
files and folders. Each case checks the exit code, that the message names the file and the place
in it, and that everything outside the run's own output is byte for byte as it was.

  tools_sandbox.py --bench B --trace T --module M          native programs
  tools_sandbox.py --wine-trace T.exe --wine-module M.gau [--other-module O.gau]
                                                           the trace program under wine; O is a
                                                           module of the other Windows kind
"""
import argparse
import hashlib
import os
import shutil
import stat
import subprocess
import sys
import tempfile

SCENARIO = '{"events": [{"t": 0, "capture": "start"}]}'
DEEP = '{"events": ' + "[" * 100000 + "]" * 100000 + "}"


# The paths the command line gives for the names the cases use beyond the program's own module.
OTHER = {}


class Link(str):
    """A symbolic link to the given target, in a case's files."""


def named(name, events='[{"t": 0, "capture": "start"}]', extra=""):
    return '{"name": "%s", %s"events": %s}' % (name, extra, events)


# Each case: the files it adds to the sandbox (path: text, or None for a folder), the arguments
# after the program, the exit code, the texts the message must hold, the programs it fits, and
# optionally: `output`, the folder under bench-output/ the run may change; `seed`, an earlier run's
# output moved to bench-output/<seed> first; `later`, files added after that.
ALL = ("bench", "trace", "wine")
NATIVE = ("bench", "trace")
WINE = ("wine",)
# The cases that need a module of the other Windows kind (OTHER_MODULE).
OTHER_KIND = ("wine with another kind",)
BENCH = ("bench",)


def case(title, files, arguments, code, messages, fits=ALL, output=None, seed=None, later=None):
    return dict(title=title, files=files, arguments=arguments, code=code, messages=messages, fits=fits,
                output=output, seed=seed, later=later or {})


CASES = [
    # Output ownership
    case("file stem '..' cannot name the output", {"...json": SCENARIO}, ["...json"], 2,
         ['...json: /name: missing, and the file name ".." cannot name the output folder', 'set "name"']),
    case("file stem with a space", {"my flight.json": SCENARIO}, ["my flight.json"], 2,
         ["my flight.json: /name: missing"]),
    case("file stem a device name", {"CON.json": SCENARIO}, ["CON.json"], 2,
         ["CON.json: /name: missing", "Windows device name"], fits=NATIVE),
    case("a file named as a Windows device", {"CON.json": SCENARIO}, ["CON.json"], 2,
         ["CON.json: expected a scenario file, found a device"], fits=WINE),
    case("a scenario path that is a device", {}, [os.devnull], 2,
         [os.devnull + ": expected a scenario file, found a device"], fits=NATIVE),
    case("name of a folder the bench did not write", {"s.json": named("mine")}, ["s.json"], 2,
         ["s.json: /name: expected a name whose output folder is free", "mine is a folder the bench did not write"]),
    case("name of a file the bench did not write", {"s.json": named("keepfile")}, ["s.json"], 2,
         ["s.json: /name:", "keepfile is a file the bench did not write"]),
    case("earlier output holding a file of the user's", {"s.json": named("earlier")}, ["s.json"], 2,
         ["s.json: /name:", "notes.txt was not written by the bench"], seed="earlier",
         later={"bench-output/earlier/notes.txt": "mine\n"}),
    case("earlier output of ours is replaced", {"s.json": named("earlier")}, ["s.json"], 0, [],
         output="earlier", seed="earlier", later={"s.json": named("earlier", '[{"t": 1, "capture": "later"}]')}),
    case("staging folder of a killed run is cleaned", {"s.json": named("killed")}, ["s.json"], 0, [],
         output="killed", seed=".killed.partial"),
    case("two scenarios, one output folder", {"a.json": named("same"), "b.json": named("SAME")},
         ["a.json", "b.json"], 2,
         ['b.json: /name: expected a name no other scenario of this run has, got "SAME", which a.json has too']),
    # Input problems, all found before any run
    case("a number beyond a double", {"ok.json": SCENARIO, "s.json": '{"duration": 1e400, "events": []}'},
         ["ok.json", "s.json"], 2, ["s.json: /duration: expected a number a double can hold, got 1e400"]),
    case("nesting 100000 deep", {"s.json": DEEP}, ["s.json"], 2,
         ["s.json: /events/0/0/0", "expected at most 16 levels"]),
    case("a key twice", {"s.json": '{"events": [{"t": 0, "t": 1, "night": true}]}'}, ["s.json"], 2,
         ['s.json: /events/0/t: expected each key once in an object, got "t" again']),
    case("an event with only an unknown key", {"s.json": '{"events": [{"t": 0, "colour": 3}]}'}, ["s.json"], 2,
         ["s.json: /events/0/colour: unknown field; expected one of set,"]),
    case("a capture named as a device", {"s.json": named("dev", '[{"t": 0, "capture": "nul"}]')}, ["s.json"], 2,
         ["s.json: /events/0/capture: expected a name that is not a Windows device name"]),
    case("a capture too long for its pictures' names",
         {"s.json": named("long", '[{"t": 0, "capture": "%s"}]' % ("c" * 240))}, ["s.json"], 2,
         ["s.json: /events/0/capture: expected at most 231 characters"]),
    case("a scenario path that is a folder", {}, ["keep"], 2, ["keep: expected a scenario file, found a folder"]),
    case("a scenario in UTF-16", {"s.json": '{"events": []}'.encode("utf-16-le").decode("latin-1")}, ["s.json"], 2,
         ["s.json:1:2: not valid JSON: expected UTF-8 text, found a zero byte"]),
    case("one scenario given twice", {"s.json": SCENARIO}, ["s.json", "s.json"], 2,
         ["s.json: given twice on the command line"]),
    case("a scenario that is not there", {}, ["absent.json"], 2, ["absent.json: cannot open the scenario file"]),
    # Bounded arithmetic
    case("longer than a day", {"s.json": '{"duration": 1.2e8, "events": []}'}, ["s.json"], 2,
         ["s.json: /duration: expected seconds from 0 to 86400 (24 hours), got 120000000"]),
    case("an event after a day", {"s.json": '{"events": [{"t": 86401, "night": true}]}'}, ["s.json"], 2,
         ["s.json: /events/0/t: expected seconds from 0 to 86400"]),
    case("a click beyond 32 bits",
         {"s.json": '{"events": [{"t": 0, "click": {"gauge": "EDM700_L", "x": 84, "y": 4294967666}}]}'}, ["s.json"],
         2, ["s.json: /events/0/click/y: expected a whole number of pixels from -2147483648 to 2147483647"]),
    # Options are paths
    case("a bare module name means the current folder", {"s.json": named("bare")},
         ["--module", "MODULE_NAME", "s.json"], 2, ["cannot load MODULE_NAME"]),
    case("a module of the other Windows kind", {"s.json": named("kind")}, ["--module", "OTHER_MODULE", "s.json"], 2,
         ["cannot load OTHER_MODULE", "Windows module, which this", "program cannot load: run it with the "
          "kestrawing-trace.exe of the"], fits=OTHER_KIND),
    case("a module copied into the current folder loads by its bare name", {"s.json": named("here")},
         ["--module", "COPIED_MODULE", "s.json"], 0, [], output="here"),
    case("a GaugeSound stand-in the module would not find by name", {"s.json": named("other")},
         ["--gauge-sound", "COPIED_MODULE", "s.json"], 2,
         ["COPIED_MODULE: expected a library the module finds by the name GaugeSound"]),
    case("bitmaps from a folder", {"s.json": named("b")}, ["--bitmaps", "keep", "s.json"], 2,
         ["keep: expected a .gau, .dll or resource script"], fits=BENCH),
    case("bitmaps from a file holding none", {"s.json": named("b"), "other.json": "{}"},
         ["--bitmaps", "other.json", "s.json"], 2,
         ["other.json: expected every bitmap the module's elements show", "lacks 0x0100, 0x1000, 0x1100"], fits=BENCH),
    case("bitmaps from a malformed PE file", {"s.json": named("b"), "broken.gau": "MZ"},
         ["--bitmaps", "broken.gau", "s.json"], 2, ["broken.gau: "], fits=BENCH),
    case("bitmaps from a script whose id needs more than 16 bits",
         {"s.json": named("b"), "big.rc": '0x10000000000000100 BITMAP "keep/data.bin"\n'},
         ["--bitmaps", "big.rc", "s.json"], 2, ["big.rc:1: expected a bitmap id from 0 to 0xFFFF"], fits=BENCH),
    case("bitmaps from a script whose id no included header defines",
         {"s.json": named("b"), "names.rc": '#include "ids.h"\nNO_SUCH_ID BITMAP "keep/data.bin"\n',
          "ids.h": "#define OTHER_ID 0x100\n"},
         ["--bitmaps", "names.rc", "s.json"], 2, ["names.rc:2: expected a bitmap id from 0 to 0xFFFF, got NO_SUCH_ID"],
         fits=BENCH),
    case("bitmaps from a script naming a folder", {"s.json": named("b"), "dir.rc": '\n256 BITMAP "keep"\n'},
         ["--bitmaps", "dir.rc", "s.json"], 2, ["dir.rc:2: bitmap keep: expected a file, found a folder"], fits=BENCH),
    case("help", {}, ["--help"], 0, []),
    case("an option given twice", {"s.json": named("twice")}, ["--out", "a", "--out", "b", "s.json"], 2,
         ["option --out given twice"]),
    case("an option with an empty value", {"s.json": named("empty")}, ["--gauge-sound", "", "s.json"], 2,
         ["option --gauge-sound needs a value, got an empty one"]),
    # The output's place, refused before any run
    case("output through a file", {"s.json": named("through")}, ["--out", "notes.txt/x", "s.json"], 2,
         ["notes.txt/x: expected a folder for the output (--out) that can be made"]),
    case("output at a link to nothing", {"s.json": named("dangling"), "gone": Link("nowhere")},
         ["--out", "gone", "s.json"], 2, ["gone: expected a folder for the output (--out)"]),
]


def tree(root):
    """Every file and folder below root: its type, content hash and permissions."""
    found = {}
    for folder, folders, files in os.walk(root):
        for name in folders + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            digest = ""
            if stat.S_ISREG(info.st_mode):
                with open(path, "rb") as f:
                    digest = hashlib.sha256(f.read()).hexdigest()
            found[os.path.relpath(path, root)] = (stat.S_IFMT(info.st_mode), stat.S_IMODE(info.st_mode), digest)
    return found


def outcome_failures(where, result, code, messages):
    """The exit code and the texts of the message a refusal or a success must show."""
    failures = []
    if result.returncode != code:
        failures.append("%s: exit %d, expected %d; stderr: %s" % (where, result.returncode, code, result.stderr))
    for message in messages:
        if message not in result.stderr:
            failures.append("%s: the message lacks %r: %s" % (where, message, result.stderr.strip()))
    return failures


def report(failures, ran):
    for failure in failures:
        print("FAIL " + failure)
    print("%d cases, %d failures" % (ran, len(failures)))
    return 1 if failures else 0


def run_in_sandbox(command, files, prefix, prepare=None):
    """Runs command in a new sandbox of the user's own files and `files` (and whatever `prepare`
    puts there); gives its result and the paths whose type, content or mode it changed."""
    with tempfile.TemporaryDirectory(prefix=prefix) as sandbox:
        write(sandbox, {"notes.txt": "the user's notes\n", "keep/data.bin": "data\n"})
        write(sandbox, files)
        if prepare:
            prepare(sandbox)
        before = tree(sandbox)
        result = subprocess.run(command, cwd=sandbox, capture_output=True, text=True, errors="replace",
                                stdin=subprocess.DEVNULL, timeout=60)
        after = tree(sandbox)
    return result, {path for path in set(before) | set(after) if before.get(path) != after.get(path)}


def exact_run_failures(title, command, files, prefix, code, message, created, prepare=None):
    """Runs command as run_in_sandbox does; gives what is wrong with its exit code, its message,
    and the paths it changed, which must be exactly `created`."""
    result, changed = run_in_sandbox(command, files, prefix, prepare)
    failures = outcome_failures(title, result, code, [message])
    if changed != created:
        failures.append("%s: changed %s, expected %s" % (title, sorted(changed), sorted(created)))
    return failures


def write(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        if isinstance(text, Link):
            os.symlink(text, full)
            continue
        if text is None:
            os.makedirs(full, exist_ok=True)
            continue
        os.makedirs(os.path.dirname(full) or root, exist_ok=True)
        with open(full, "w") as f:
            f.write(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench")
    parser.add_argument("--trace")
    parser.add_argument("--module")
    parser.add_argument("--wine-trace")
    parser.add_argument("--wine-module")
    parser.add_argument("--other-module")
    args = parser.parse_args()

    programs = {}
    if args.wine_trace is not None:
        for needed in (args.wine_trace, args.wine_module):
            if not os.path.exists(needed):
                print("tools sandbox skipped: %s is not built; build its preset (win32 or win64) first" % needed)
                return 0
        os.environ.update(WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        programs["wine"] = (["wine", os.path.abspath(args.wine_trace)], os.path.abspath(args.wine_module))
        if args.other_module is not None:
            if not os.path.exists(args.other_module):
                print("tools sandbox skipped: %s is not built; build its preset (win32 or win64) first" %
                      args.other_module)
                return 0
            programs["wine with another kind"] = (programs["wine"][0], os.path.abspath(args.wine_module))
            OTHER["OTHER_MODULE"] = os.path.abspath(args.other_module)
    else:
        programs["bench"] = ([os.path.abspath(args.bench)], os.path.abspath(args.module))
        programs["trace"] = ([os.path.abspath(args.trace)], os.path.abspath(args.module))

    os.umask(0o022)
    failures = []
    ran = 0
    for program, (command, module) in programs.items():
        for c in CASES:
            if program in c["fits"]:
                failures += run_case(program, command, module, c)
                ran += 1
    return report(failures, ran)


def run_case(program, command, module, c):
    with tempfile.TemporaryDirectory(prefix="kestrawing-sandbox-") as sandbox:
        project = os.path.join(sandbox, "project")
        write(sandbox, {"beside.txt": "a sibling of the project\n"})
        write(project, {
            "notes.txt": "the user's notes\n",
            "keep": None,
            "keep/data.bin": "\x00\x01 data\n",
            "bench-output/mine/picture.png": "not ours\n",
            "bench-output/keepfile": "a file, not a folder\n",
            "bench-output/other/file.txt": "a neighbour\n",
        })
        module_name = os.path.basename(module)
        names = {"MODULE_NAME": module_name, "COPIED_MODULE": "copied" + os.path.splitext(module_name)[1], **OTHER}
        if "COPIED_MODULE" in c["arguments"]:
            shutil.copy(module, os.path.join(project, names["COPIED_MODULE"]))
        write(project, c["files"])
        if c["seed"]:
            scenarios = [name for name in c["files"] if name.endswith(".json")]
            seed = run(command, project, ["--module", module, "--out", "seed", *scenarios])
            if seed.returncode != 0:
                return ["%s: %s: the earlier run failed: %s" % (program, c["title"], seed.stderr)]
            made = os.listdir(os.path.join(project, "seed"))
            shutil.move(os.path.join(project, "seed", made[0]), os.path.join(project, "bench-output", c["seed"]))
            shutil.rmtree(os.path.join(project, "seed"))
        write(project, c["later"])
        before = tree(sandbox)
        arguments = [names.get(a, a) for a in c["arguments"]]
        if "--module" not in arguments and arguments != ["--help"]:
            arguments = ["--module", module, *arguments]
        result = run(command, project, arguments)
        messages = [m.replace("COPIED_MODULE", names["COPIED_MODULE"]).replace("MODULE_NAME", module_name)
                    .replace("OTHER_MODULE", OTHER.get("OTHER_MODULE", "")) for m in c["messages"]]
        return check("%s: %s" % (program, c["title"]), result, c, messages, before, tree(sandbox))


def run(command, cwd, arguments):
    return subprocess.run(command + arguments, cwd=cwd, capture_output=True, text=True, errors="replace",
                          stdin=subprocess.DEVNULL, timeout=120)


def check(where, result, c, messages, before, after):
    code, output = c["code"], c["output"]
    failures = outcome_failures(where, result, code, messages)
    if c["title"] == "help" and "usage:" not in result.stdout:
        failures.append("%s: no usage on stdout" % where)
    own = set()
    if output:
        own = {os.path.join("project", "bench-output", output), os.path.join("project", "bench-output", "." + output + ".partial")}
    mine = lambda path: any(path == o or path.startswith(o + os.sep) for o in own)
    for path in sorted(set(before) | set(after)):
        if not mine(path) and before.get(path) != after.get(path):
            failures.append("%s: %s changed: %s -> %s" % (where, path, before.get(path), after.get(path)))
    if output and code == 0:
        folder = os.path.join("project", "bench-output", output)
        if c["seed"] == output and not any(p.startswith(folder + os.sep) and before.get(p) != after.get(p) for p in after):
            failures.append("%s: the earlier output in %s was not replaced" % (where, folder))
        written = [p for p in after if p.startswith(folder + os.sep)]
        if not written:
            failures.append("%s: no output in %s" % (where, folder))
        if os.path.join("project", "bench-output", "." + output + ".partial") in after:
            failures.append("%s: the staging folder is still there" % where)
        for path in written:
            kind, mode, _ = after[path]
            if kind == stat.S_IFREG and mode != 0o644:
                failures.append("%s: %s has mode %o, expected 644 under umask 022" % (where, path, mode))
        if after.get(os.path.join(folder, ".kestrawing-output"), (0,))[0] != stat.S_IFREG:
            failures.append("%s: %s carries no stamp" % (where, folder))
    return failures


if __name__ == "__main__":
    sys.exit(main())
