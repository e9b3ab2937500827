#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that every file the tree cites is a file of the tree: a document's name (a .md file) or a
path into one of the repository's own top folders (docs/..., tools/..., kestrawing/...), in a
document, a source, a script or a build file, must name a file or folder the repository holds. A
path with a slash counts from the citing file's folder or from the repository's root; a bare name
of a document may also be one that lies in another folder. Paths into build/ and dist/, which the
tools create, and web addresses are not citations of the tree.
Usage: cited_files.py SOURCE_FOLDER"""
import os
import re
import subprocess
import sys

# What the tools and the build create, and no part of the tree.
SKIPPED = {".git", "build", "dist", "node_modules"}
# Folders whose files are data, not text that cites anything.
DATA = (os.path.join("fuzz", "corpus") + os.sep,)
TEXT_SUFFIXES = (".md", ".txt", ".h", ".c", ".cpp", ".in", ".rc", ".py", ".cmake", ".js", ".html", ".css", ".sh")
WEB_ADDRESS = re.compile(r"\b[a-z][a-z0-9+.-]*://\S+")
DOCUMENT = re.compile(r"(?<![\w./-])((?:[\w.-]+/)*[\w.-]+\.md)\b")
# Template placeholders (<scenario>), wildcards and shell or CMake variables end a path.
PATH_END = r"(?:[\w.-]+/)*[\w.-]*"


def tree_files(root):
    """The repository's files: git's list where the tree is a checkout (tracked files and new ones
    it does not ignore), else every file outside the folders the tools create."""
    try:
        listed = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                                capture_output=True, check=True).stdout
        names = (os.path.normpath(name) for name in os.fsdecode(listed).split("\0") if name)
        yield from sorted(name for name in names if os.path.isfile(os.path.join(root, name)))
        return
    except (OSError, subprocess.CalledProcessError):
        pass
    for folder, subfolders, names in os.walk(root):
        relative = os.path.relpath(folder, root)
        subfolders[:] = sorted(name for name in subfolders
                               if os.path.normpath(os.path.join(relative, name)) not in SKIPPED)
        for name in sorted(names):
            yield os.path.normpath(os.path.join(relative, name))


def is_text(root, file):
    if file.startswith(DATA):
        return False
    if file.endswith(TEXT_SUFFIXES) or os.path.basename(file) == "CMakeLists.txt":
        return True
    # The scripts without a suffix: tools/run-tests and the like.
    with open(os.path.join(root, file), "rb") as data:
        return data.read(2) == b"#!"


def top_folders(root):
    return sorted(name for name in os.listdir(root)
                  if os.path.isdir(os.path.join(root, name)) and name not in SKIPPED and not name.startswith("."))


def main():
    if len(sys.argv) != 2 or sys.argv[1] in ("-h", "--help"):
        print(__doc__)
        sys.exit(0 if len(sys.argv) == 2 else 2)
    root = sys.argv[1]
    files = list(tree_files(root))
    held = set(files)
    for file in files:
        folder = os.path.dirname(file)
        while folder:
            held.add(folder)
            folder = os.path.dirname(folder)
    document_names = {os.path.basename(file) for file in files if file.endswith(".md")}
    tree_path = re.compile(r"(?<![\w./$-])((?:" + "|".join(map(re.escape, top_folders(root))) + r")/" + PATH_END + ")")

    def holds(citing, cited, bare_document):
        cited = cited.rstrip("/.")
        for base in (os.path.dirname(citing), ""):
            if os.path.normpath(os.path.join(base, cited)) in held:
                return True
        return bare_document and cited in document_names

    failures = []
    for file in files:
        if not is_text(root, file):
            continue
        with open(os.path.join(root, file), errors="replace") as text:
            lines = text.read().split("\n")
        for number, line in enumerate(lines, 1):
            line = WEB_ADDRESS.sub("", line)
            for cited in DOCUMENT.findall(line):
                if not holds(file, cited, "/" not in cited):
                    failures.append(f"{file}:{number}: cites {cited}, which the repository does not hold "
                                    "(expected a document of the tree, from this file's folder or the root)")
            for cited in tree_path.findall(line):
                if cited.endswith(".md"):
                    continue  # a document: checked above
                if not holds(file, cited, False):
                    failures.append(f"{file}:{number}: cites {cited}, which the repository does not hold "
                                    "(expected a file or folder of the tree, from this file's folder or the root)")
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
