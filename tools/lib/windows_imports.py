# SPDX-License-Identifier: MIT
"""What a Windows binary imports, read from its import tables, and the check that our 64-bit
binaries import from nothing but Windows' own libraries. tools/package refuses to ship a binary
that imports from any other, and the release test reads the archive's binaries with the same
check; the 32-bit ones are held to the stricter list of windows_xp_imports.py."""
import pefile

# The libraries every Windows has in its system folder, which the binaries may import from.
WINDOWS_LIBRARIES = {"kernel32.dll", "winmm.dll", "msvcrt.dll"}


def imported_functions(path):
    """Every import of the PE file at PATH, direct and delayed, as (library, function, ordinal);
    the function is None where it is imported by ordinal only."""
    image = pefile.PE(str(path), fast_load=True)
    image.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY[entry] for entry in (
        "IMAGE_DIRECTORY_ENTRY_IMPORT", "IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT")])
    for table in ("DIRECTORY_ENTRY_IMPORT", "DIRECTORY_ENTRY_DELAY_IMPORT"):
        for library in getattr(image, table, []):
            name = library.dll.decode("ascii", "replace")
            for entry in library.imports:
                function = entry.name.decode("ascii", "replace") if entry.name is not None else None
                yield name, function, entry.ordinal


def imports_beyond_windows(path):
    """Every library the PE file at PATH imports from that is not Windows' own, each as a sentence
    naming the file and the library; an empty list when there is none."""
    foreign = sorted({library for library, _, _ in imported_functions(path)
                      if library.lower() not in WINDOWS_LIBRARIES})
    return [f"{path}: imports from {library}, expected only Windows' own libraries "
            f"({', '.join(sorted(WINDOWS_LIBRARIES))})" for library in foreign]


def imports_beyond_list(path, allowed, listed):
    """Every import of the PE file at PATH that ALLOWED (the functions it may import, by library in
    lower case) lacks, each as a sentence naming the file, the library and the function, the list
    named by LISTED; an empty list when all are in it."""
    problems = []
    foreign = set()
    for library, function, ordinal in imported_functions(path):
        known = allowed.get(library.lower())
        if known is None:
            if library not in foreign:
                foreign.add(library)
                problems.append(f"{path}: imports from {library}, expected only {', '.join(sorted(allowed))}")
        elif function is None:
            problems.append(f"{path}: imports {library} ordinal {ordinal}, expected functions by name")
        elif function not in known:
            problems.append(f"{path}: imports {library}!{function}, expected only functions on the list of {listed}")
    return problems
