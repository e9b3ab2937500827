# SPDX-License-Identifier: MIT
"""Copies of a built Windows binary changed in one place, for the release checks' faults: a field
of its version resource, an imported function's or library's name, its symbol count. Each change
keeps every size, so the copy stays a well-formed PE file that differs in that one respect."""
import struct

import pefile

# The fixed part's fields by the names the version records use: (offset after the signature,
# most significant half of the four numbers first).
FIXED_FIELDS = {"file version": 8, "product version": 16}


def _version_resource(image):
    """The file offset and bytes of the version resource (type 16)."""
    for kind in image.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id == 16:
            entry = kind.directory.entries[0].directory.entries[0].data.struct
            offset = image.get_offset_from_rva(entry.OffsetToData)
            return offset, image.__data__[offset:offset + entry.Size]
    raise ValueError("no version resource")


def with_version_field(data, field, value):
    """DATA with one field of its version resource set to VALUE: a string ("FileVersion",
    "ProductVersion") of the same length, or a fixed part's four numbers ("1.2.0.1")."""
    image = pefile.PE(data=bytes(data))
    offset, resource = _version_resource(image)
    patched = bytearray(data)
    if field in FIXED_FIELDS:
        at = offset + resource.index(struct.pack("<I", 0xFEEF04BD)) + FIXED_FIELDS[field]
        a, b, c, d = (int(number) for number in value.split("."))
        patched[at:at + 8] = struct.pack("<II", a << 16 | b, c << 16 | d)
        return bytes(patched)
    key = (field + "\0").encode("utf-16-le")
    start = resource.index(key) + len(key)
    start += -start % 4  # the value is aligned to 32 bits from the resource's start
    end = resource.index(b"\0\0", start)
    end += (end - start) % 2
    if len(value.encode("utf-16-le")) != end - start:
        raise ValueError(f"{field}: {value!r} is not as long as the value it replaces")
    patched[offset + start:offset + end] = value.encode("utf-16-le")
    return bytes(patched)


def with_import_renamed(data, old, new):
    """DATA with the imported function or library OLD named NEW, of the same length."""
    if len(old) != len(new):
        raise ValueError(f"{new} is not as long as {old}")
    image = pefile.PE(data=bytes(data))
    patched = bytearray(data)
    for library in image.DIRECTORY_ENTRY_IMPORT:
        places = [(library.struct.Name, library.dll)] + \
            [(entry.name_offset, entry.name) for entry in library.imports if entry.name is not None]
        for rva_or_offset, name in places:
            if name.decode("ascii") != old:
                continue
            at = image.get_offset_from_rva(rva_or_offset) if name == library.dll else rva_or_offset
            patched[at:at + len(old)] = new.encode("ascii")
            return bytes(patched)
    raise ValueError(f"imports no {old}")


def with_symbol_count(data, count):
    """DATA claiming COUNT symbols in its COFF header, as a binary not stripped whole does."""
    image = pefile.PE(data=bytes(data))
    image.FILE_HEADER.NumberOfSymbols = count
    return bytes(image.write())
