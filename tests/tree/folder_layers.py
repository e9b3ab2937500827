#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks the source folders' layers from their includes: each folder includes only the folders its
layer stands on, so no two folders include each other, even through others; what ships stands
apart from the preview tooling, and nothing includes the tests, benchmarks or fuzz targets.
Usage: folder_layers.py SOURCE_FOLDER"""
import os
import re
import sys

MODULE = "kestrawing/module"
RESOURCES = "kestrawing/resources"
SOUND_BRIDGE = "kestrawing/sound_bridge"
ENGINE_MONITOR = "kestrawing/engine_monitor"
MODULE_HEADERS = {MODULE, RESOURCES, SOUND_BRIDGE, ENGINE_MONITOR}

# Each folder and the folders it may include, lowest layer first. The preview tooling reads the
# module's records and name tables but never the registry: it loads the module as the host does.
LAYERS = {
    MODULE: set(),
    RESOURCES: set(),
    SOUND_BRIDGE: {MODULE, RESOURCES},
    ENGINE_MONITOR: {MODULE, RESOURCES},
    "kestrawing/gauge_registry": {MODULE, RESOURCES, SOUND_BRIDGE, ENGINE_MONITOR},
    "gauge_sound": set(),
    "gauge_sound/windows": {"gauge_sound"},
    "preview/program_options": set(),
    "preview/resource_reader": {"gauge_sound"},
    "preview/host/gauge_sound_stand_in": set(),
    "preview/host": MODULE_HEADERS | {"preview/host/gauge_sound_stand_in"},
    "preview/scenario": MODULE_HEADERS | {"preview/program_options"},
    "preview/driver": MODULE_HEADERS | {"preview/host", "preview/scenario"},
    "preview/output": MODULE_HEADERS | {"preview/host", "preview/scenario", "preview/driver"},
    # Freestanding: built for the live page's WebAssembly too, it stands on nothing.
    "preview/face_composition": set(),
    "preview/render": MODULE_HEADERS | {"gauge_sound", "preview/resource_reader", "preview/host", "preview/scenario",
                                        "preview/driver", "preview/output", "preview/face_composition"},
}
LAYERS["preview/face_composition"] |= {"preview/program_options"}  # only its build-time atlas maker
LAYERS["preview/bench"] = LAYERS["preview/render"] | {"preview/render"}
LAYERS["preview/live"] = LAYERS["preview/render"] | {"preview/render", "preview/program_options"}
LAYERS["preview/resource_png"] = {"preview/program_options", "preview/resource_reader", "preview/render"}
# Only a folder of their own area includes the tests, benchmarks and fuzz targets.
TEST_AREAS = ("tests", "perf", "fuzz")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCES = (".h", ".c", ".cpp", ".rc")


def source_files(root):
    for folder, subfolders, names in os.walk(root):
        relative = os.path.relpath(folder, root)
        if relative != "." and relative.split(os.sep)[0] in (".git", "build", "dist"):
            subfolders.clear()
            continue
        for name in names:
            if name.endswith(SOURCES):
                yield os.path.normpath(os.path.join(relative, name))


def resolver(files):
    """An include is found beside the file that includes it, or else by the folders' include
    roots, each a folder of the tree: a name that fits no file or more than one is reported."""
    by_name = {}
    for file in files:
        by_name.setdefault(os.path.basename(file), []).append(file)

    def resolve(includer, included):
        beside = os.path.normpath(os.path.join(os.path.dirname(includer), included))
        if beside in files:
            return beside
        found = [file for file in by_name.get(os.path.basename(included), []) if file.endswith(os.sep + included)
                 or file == included]
        return found[0] if len(found) == 1 else None

    return resolve


def folder_includes(root):
    files = set(source_files(root))
    resolve = resolver(files)
    edges = {}
    for file in sorted(files):
        with open(os.path.join(root, file), errors="replace") as text:
            for included in INCLUDE.findall(text.read()):
                target = resolve(file, included)
                if target is None:
                    continue  # a generated header or one of the system's
                source_folder, target_folder = os.path.dirname(file), os.path.dirname(target)
                if source_folder != target_folder:
                    edges.setdefault(source_folder, {}).setdefault(target_folder, file)
    return edges


def area(folder):
    return folder.split("/")[0]


def main():
    root = sys.argv[1]
    edges = folder_includes(root)
    failures = []
    for folder, included in edges.items():
        for other, where in included.items():
            if folder in LAYERS and other not in LAYERS[folder]:
                failures.append(f"{where}: {folder}/ includes {other}/, which it must not")
            elif area(other) in TEST_AREAS and area(other) != area(folder):
                failures.append(f"{where}: {folder}/ includes {other}/, which only its own area may")

    def reaches(start, goal, seen):
        for step in edges.get(start, {}):
            if step == goal or (step not in seen and reaches(step, goal, seen | {step})):
                return True
        return False

    for folder, included in edges.items():
        for other, where in included.items():
            if reaches(other, folder, {other}):
                failures.append(f"{where}: {folder}/ includes {other}/, which includes {folder}/ again")
    for failure in sorted(failures):
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
