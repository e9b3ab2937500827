#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks the libraries' layers from their symbols, as the linker sees them: a library needs no
symbol that only a library of a higher layer defines, and no symbol is defined in two libraries.
folder_layers.py says the same of the includes; this sees what includes cannot, such as a record
that a component declares but only the module's registry defines.

Usage: layer_symbols.py --nm NM --layer NAME: FILE... [NAME: FILE...] --layer ...
Each --layer starts the next layer up; NAME: starts a library of it, made of the archives or
objects that follow (one argument may hold several, separated by ";")."""
import subprocess
import sys

# Defined here and nowhere else: code, data, zeroed data, read-only data. Weak and unique symbols
# (inline functions, templates) may come from several libraries by design.
STRONG = set("TDBR")


def read_layers(arguments):
    layers, library = [], None
    for argument in arguments:
        if argument == "--layer":
            layers.append({})
            library = None
        elif argument.endswith(":") and layers:
            library = argument[:-1]
            layers[-1][library] = []
        elif library is not None:
            layers[-1][library].extend(argument.split(";"))  # a target's objects come as one list
        else:
            sys.exit(f"layer_symbols.py: {argument}: expected --layer, then NAME: and its files")
    return layers


def symbols(nm, files):
    """The library's strong definitions and its undefined symbols."""
    listing = subprocess.run([nm, "-P", "--no-sort", *files], capture_output=True, text=True)
    if listing.returncode != 0:
        sys.exit(f"layer_symbols.py: {nm} failed: {listing.stderr.strip()}")
    defined, undefined = set(), set()
    for line in listing.stdout.splitlines():
        fields = line.split()
        if len(fields) < 2 or fields[0].endswith(":") or fields[0].endswith("]:"):
            continue  # an archive member's heading
        name, kind = fields[0], fields[1]
        if kind in STRONG:
            defined.add(name)
        elif kind == "U":
            undefined.add(name)
    return defined, undefined - defined


def readable(name):
    demangled = subprocess.run(["c++filt", name], capture_output=True, text=True)
    return demangled.stdout.strip() if demangled.returncode == 0 and demangled.stdout.strip() else name


def main():
    if len(sys.argv) < 3 or sys.argv[1] != "--nm":
        sys.exit(__doc__)
    nm = sys.argv[2]
    layers = read_layers(sys.argv[3:])
    found = {}  # library -> (layer, defined, undefined)
    for level, layer in enumerate(layers):
        for library, files in layer.items():
            found[library] = (level, *symbols(nm, files))

    failures = []
    definers = {}
    for library, (level, defined, _) in found.items():
        for name in defined:
            definers.setdefault(name, []).append(library)
    for name, libraries in definers.items():
        if len(libraries) > 1:
            failures.append(f"{readable(name)}: defined in {' and '.join(sorted(libraries))}; a symbol is "
                            f"defined once")
    for library, (level, _, undefined) in found.items():
        for name in undefined:
            owners = definers.get(name, [])
            if owners and all(found[owner][0] >= level for owner in owners):
                failures.append(f"{library}: needs {readable(name)}, which only {', '.join(sorted(owners))} "
                                f"defines, not a layer below it")
    for failure in sorted(failures):
        print(failure)
    print(f"{len(found)} libraries in {len(layers)} layers checked", file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
