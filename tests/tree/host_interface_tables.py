#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that docs/host-interface.md and the record headers of kestrawing/module/ give the host's
two layouts alike: every KW_OFFSET(Record, field, at_32, at_64) and KW_SIZE(Record, size_32,
size_64) of the headers stands in the document's section of that record with the same figures,
and every offset the document's tables give is one the headers pin (or 0, the record's start).
Usage: host_interface_tables.py SOURCE_FOLDER"""
import ast
import os
import re
import sys

DOCUMENT = os.path.join("docs", "host-interface.md")
HEADERS = os.path.join("kestrawing", "module")
NUMBER = r"(?:0x[0-9A-Fa-f]+|\d+)"
PIN = re.compile(r"^KW_(OFFSET|SIZE)\((\w+), ([^;]*)\);", re.MULTILINE)
CONSTANT = re.compile(r"^constexpr int (\w+) = (\d+);", re.MULTILINE)
SECTION = re.compile(r"^### `(\w+)`", re.MULTILINE)
SIZE_SENTENCE = re.compile(r"\b(\d+) bytes on 32-bit, (\d+) on x64\b")
# A record's field row: | `field`, ... | at_32 | size | at_64 | size | what |, or the panel
# services' | entry | `field` | at_32 | at_64 |.
FIELD_ROW = re.compile(r"^\| `([\w.]+)`[^|]* \| (" + NUMBER + r") \| [^|]+ \| (" + NUMBER + r") \| [^|]+ \|[^|]*\|$")
ENTRY_ROW = re.compile(r"^\| [^|`]+ \| `(\w+)` \| (" + NUMBER + r") \| (" + NUMBER + r") \|$")
# The fields of a record that are records of the host's own: their rows name them as outer.inner.
INNER_RECORDS = {("ImportTableRecord", "panel_services"): "ImportEntry", ("ImportTableRecord", "end"): "ImportEntry"}


def arithmetic(expression, constants, where):
    """A pin's figure: a number, or sums and products of numbers and the header's int constants."""

    def value(node):
        if isinstance(node, ast.Constant) and isinstance(node.value, int):
            return node.value
        if isinstance(node, ast.Name) and node.id in constants:
            return constants[node.id]
        if isinstance(node, ast.BinOp) and isinstance(node.op, (ast.Add, ast.Sub, ast.Mult)):
            left, right = value(node.left), value(node.right)
            return left + right if isinstance(node.op, ast.Add) else left - right if isinstance(node.op, ast.Sub) \
                else left * right
        raise ValueError(f"{where}: expected a number or a sum or product of the header's constants, "
                         f"got {expression}")

    return value(ast.parse(expression, mode="eval").body)


def header_pins(root):
    """{(record, field): (at_32, at_64, "file:line")} and {record: (size_32, size_64, where)}."""
    offsets, sizes = {}, {}
    folder = os.path.join(root, HEADERS)
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".h"):
            continue
        text = open(os.path.join(folder, name)).read()
        constants = {key: int(value) for key, value in CONSTANT.findall(text)}
        for match in PIN.finditer(text):
            where = f"{HEADERS}/{name}:{text.count(chr(10), 0, match.start()) + 1}"
            arguments = [part.strip() for part in match.group(3).split(",")]
            figures = tuple(arithmetic(argument, constants, where) for argument in arguments[-2:])
            if match.group(1) == "OFFSET":
                offsets[(match.group(2), arguments[0])] = figures + (where,)
            else:
                sizes[match.group(2)] = figures + (where,)
    return offsets, sizes


def document_figures(root):
    """{(record, field): (at_32, at_64, line)} and {record: (size_32, size_64, line)} of the document."""
    offsets, sizes = {}, {}
    record = None
    with open(os.path.join(root, DOCUMENT)) as text:
        for number, line in enumerate(text, 1):
            line = line.rstrip("\n")
            section = SECTION.match(line)
            if section:
                record = section.group(1)
                continue
            if line.startswith("## "):
                record = None
            if record is None:
                continue
            size = SIZE_SENTENCE.search(line)
            if size:
                sizes[record] = (int(size.group(1)), int(size.group(2)), number)
            row = FIELD_ROW.match(line) or ENTRY_ROW.match(line)
            if row:
                figures = (int(row.group(2), 0), int(row.group(3), 0), number)
                outer, _, inner = row.group(1).partition(".")
                if inner:
                    # An inner record's field: the outer field's offset plus the inner one's.
                    offsets[(record, outer, inner)] = figures
                else:
                    offsets[(record, outer)] = figures
    return offsets, sizes


def main():
    if len(sys.argv) != 2 or sys.argv[1] in ("-h", "--help"):
        print(__doc__)
        sys.exit(0 if len(sys.argv) == 2 else 2)
    root = sys.argv[1]
    pinned, pinned_sizes = header_pins(root)
    written, written_sizes = document_figures(root)
    failures = []
    described = set()
    for key, (at_32, at_64, line) in sorted(written.items(), key=lambda item: item[1][2]):
        where = f"{DOCUMENT}:{line}"
        if len(key) == 3:
            record, outer, inner = key
            inner_record = INNER_RECORDS.get((record, outer))
            if inner_record is None or (record, outer) not in pinned:
                failures.append(f"{where}: {record}::{outer}.{inner} is no field the headers pin")
                continue
            base = pinned[(record, outer)]
            step = pinned.get((inner_record, inner), (0, 0))  # unpinned: the inner record's first field
            described.update({(record, outer), (inner_record, inner)})
            expected = (base[0] + step[0], base[1] + step[1])
        elif key in pinned:
            described.add(key)
            expected = pinned[key][:2]
        elif (at_32, at_64) == (0, 0):
            continue  # the record's first field, which no offset needs to pin
        else:
            failures.append(f"{where}: {key[0]}::{key[1]} at {at_32} and {at_64}, which no KW_OFFSET of "
                            f"{HEADERS}/ pins")
            continue
        if (at_32, at_64) != expected:
            failures.append(f"{where}: {'::'.join(key[:2])}{'.' + key[2] if len(key) == 3 else ''} at {at_32} "
                            f"(32-bit) and {at_64} (x64); the headers pin {expected[0]} and {expected[1]}")
    for key, (at_32, at_64, where) in sorted(pinned.items()):
        if key not in described:
            failures.append(f"{where}: {key[0]}::{key[1]} pinned at {at_32} and {at_64}; expected a row of it "
                            f"in the section of {key[0]} of {DOCUMENT}")
    for record, (size_32, size_64, where) in sorted(pinned_sizes.items()):
        if record not in written_sizes:
            failures.append(f"{where}: {record} pinned at {size_32} and {size_64} bytes; expected the sentence "
                            f"\"{size_32} bytes on 32-bit, {size_64} on x64\" in its section of {DOCUMENT}")
        elif written_sizes[record][:2] != (size_32, size_64):
            failures.append(f"{DOCUMENT}:{written_sizes[record][2]}: {record} of {written_sizes[record][0]} and "
                            f"{written_sizes[record][1]} bytes; {where} pins {size_32} and {size_64}")
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
