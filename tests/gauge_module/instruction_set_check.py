#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Refuses any MMX, SSE or later vector instruction in a 32-bit Windows file, the runtimes linked
into it included, outside the functions of the path that CPUID chooses: the shipped files run on
processors with only the x87 unit. Each --cpuid-path names such a function, FILE_NAME:NAME
(NAME qualified, as objdump -C demangles it, without its parameters); each must be in its file.
The path is chosen where CPUID reports SSE, so its functions may hold SSE instructions alone:
one of SSE2 or later there is refused too, as a Pentium III or an Athlon XP would fault on it.
Usage: instruction_set_check.py --objdump OBJDUMP [--cpuid-path FILE_NAME:NAME]... FILE..."""
import argparse
import os
import re
import subprocess
import sys

FUNCTION = re.compile(r"^[0-9a-f]+ <(.+)>:$")
INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\t[0-9a-f ]+\t(.*)$")
VECTOR_REGISTER = re.compile(r"%(?:[xyz]mm\d+|mm\d)\b")
# Those of the SSE family that name no vector register, and x87 instructions SSE3 added.
VECTOR_MNEMONICS = re.compile(r"^(?:ldmxcsr|stmxcsr|[lsm]fence|clflush\w*|movnti\w*|prefetch\w*|fisttp\w*|"
                              r"emms|femms|maskmovq|movntq)$")
PREFIXES = {"lock", "rep", "repz", "repe", "repnz", "repne", "data16", "addr16", "cs", "ds", "es", "fs", "gs", "ss"}
# Data the linker places in the code sections, which objdump decodes as if it were code.
# The instructions SSE itself brought that name an XMM register or the MXCSR (AT&T mnemonics, as
# objdump prints them); every other one that does came with SSE2 or later.
SSE_ONLY = re.compile(r"^(?:mov(?:aps|ups|ss|lps|hps|hlps|lhps|ntps|mskps)|(?:add|sub|mul|div|sqrt|rcp|rsqrt|max|min)[ps]s|"
                      r"andn?ps|x?orps|cmp\w*[ps]s|u?comiss|shufps|unpck[lh]ps|cvtsi2ssl?|cvtt?ss2si|[ls]tmxcsr|prefetch(?:nta|t[012])|sfence)$")
DATA_LABELS = re.compile(r"^(?:\.gcc_except_table|_CTOR_LIST__|_DTOR_LIST__|__CTOR_LIST__|__DTOR_LIST__)")


def mnemonic_and_operands(text):
    words = text.split()
    while words and words[0] in PREFIXES:
        words = words[1:]
    return (words[0] if words else ""), " ".join(words[1:])


def chosen_name(function, chosen):
    """The CPUID-chosen name the function is, or None: a function is its name and parameters."""
    return next((name for name in chosen if function.startswith(name + "(")), None)


def check(objdump, path, chosen):
    result = subprocess.run([objdump, "-d", "-C", path], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"{path}: {objdump} -d failed: {result.stderr.strip()}")
    found = []
    seen_chosen = set()
    function = None
    for line in result.stdout.splitlines():
        header = FUNCTION.match(line)
        if header:
            function = header.group(1)
            continue
        instruction = INSTRUCTION.match(line)
        if not instruction or function is None or DATA_LABELS.match(function):
            continue
        mnemonic, operands = mnemonic_and_operands(instruction.group(2))
        if not (VECTOR_REGISTER.search(operands) or VECTOR_MNEMONICS.match(mnemonic)):
            continue
        name = chosen_name(function, chosen)
        if name:
            seen_chosen.add(name)
            if not SSE_ONLY.match(mnemonic):
                found.append(f"{path}: at 0x{instruction.group(1)} in {function}, on the path chosen for SSE, "
                             f"beyond SSE: {instruction.group(2).strip()}")
            continue
        found.append(f"{path}: at 0x{instruction.group(1)} in {function}: {instruction.group(2).strip()}")
    for name in sorted(chosen - seen_chosen):
        found.append(f"{path}: the CPUID-chosen function {name} holds no vector instruction, or is not in the file")
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\nUsage")[0])
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--cpuid-path", action="append", default=[], metavar="FILE_NAME:NAME")
    parser.add_argument("files", nargs="+", metavar="FILE")
    args = parser.parse_args()
    chosen = {}
    for entry in args.cpuid_path:
        file_name, separator, name = entry.partition(":")
        if not separator or not name:
            parser.error(f"--cpuid-path {entry!r}: expected FILE_NAME:NAME")
        chosen.setdefault(file_name, set()).add(name)
    unknown = set(chosen) - {os.path.basename(path) for path in args.files}
    if unknown:
        parser.error(f"--cpuid-path names files not checked: {', '.join(sorted(unknown))}")
    found = []
    for path in args.files:
        found += check(args.objdump, path, chosen.get(os.path.basename(path), set()))
    if found:
        print("\n".join(found[:40]))
        sys.exit(f"{len(found)} vector instruction(s) or missing CPUID-chosen functions outside the x87 code allowed")
    print(f"no MMX or SSE instruction outside the CPUID-chosen path in {', '.join(args.files)}")


if __name__ == "__main__":
    main()
