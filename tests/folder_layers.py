#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks the source folders' layers from their includes: no folder includes one above it, so no
two folders include each other, even through others, and the module's folders stand apart from
the tooling. Usage: folder_layers.py SOURCE_FOLDER"""
import os
import re
import sys

# What the module is built from, and what each of its folders may include.
MODULE_LAYERS = {
    "module": set(),
    "resources": set(),
    "sound_bridge": {"module", "resources"},
    "engine_monitor": {"module", "resources"},
    "gauge_registry": {"module", "resources", "sound_bridge", "engine_monitor"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.MULTILINE)


def folder_includes(root):
    edges = {}
    for folder, _, names in os.walk(root):
        top = os.path.relpath(folder, root).split(os.sep)[0]
        if top.startswith(".") or top in ("build", "dist"):
            continue
        for name in names:
            if name.endswith((".h", ".c", ".cpp", ".rc")):
                with open(os.path.join(folder, name), errors="replace") as file:
                    for included in INCLUDE.findall(file.read()):
                        if included != top:
                            edges.setdefault(top, {}).setdefault(included, os.path.join(folder, name))
    return edges


def main():
    root = sys.argv[1]
    edges = folder_includes(root)
    failures = []
    for folder, allowed in MODULE_LAYERS.items():
        for included, where in edges.get(folder, {}).items():
            if included not in allowed:
                failures.append(f"{os.path.relpath(where, root)}: {folder}/ includes {included}/, which it must not")

    def reaches(start, goal, seen):
        for step in edges.get(start, {}):
            if step == goal or (step not in seen and reaches(step, goal, seen | {step})):
                return True
        return False

    for folder, included in edges.items():
        for other, where in included.items():
            if reaches(other, folder, {other}):
                failures.append(f"{os.path.relpath(where, root)}: {folder}/ includes {other}/, which includes "
                                f"{folder}/ again")
    for failure in sorted(failures):
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
