# SPDX-License-Identifier: MIT
"""A Windows binary's version resource as Windows' Properties show it, and the gauge file's own
version. tools/package refuses a gauge file with any other version and takes the release's from
our GaugeSound.dll; the release test reads the archive's binaries the same way."""

# The gauge file's version resource, the same in every release: installers and panel tools check
# the module by it.
MODULE_VERSION = {"FileVersion": "1.0.1", "ProductVersion": "1.0.1", "file version": "1.0.0.1",
                  "product version": "1.0.0.1"}


def fixed_part(numbers_ms, numbers_ls):
    """Four numbers of the version resource's fixed part, as Windows shows them."""
    return f"{numbers_ms >> 16}.{numbers_ms & 0xFFFF}.{numbers_ls >> 16}.{numbers_ls & 0xFFFF}"


def version_strings(image):
    """The first string table of a pefile image's version resource, {} where it has none."""
    for group in getattr(image, "FileInfo", []):
        for block in group:
            for table in getattr(block, "StringTable", []):
                return {key.decode(): value.decode("utf-8", "replace") for key, value in table.entries.items()}
    return {}


def version_record(image):
    """The strings FileVersion and ProductVersion of a pefile image (its resources parsed) and its
    fixed part's file and product version, each None where the resource lacks it."""
    strings = version_strings(image)
    record = {key: strings.get(key) for key in ("FileVersion", "ProductVersion")}
    record["file version"] = record["product version"] = None
    if hasattr(image, "VS_FIXEDFILEINFO"):
        info = image.VS_FIXEDFILEINFO[0]
        record["file version"] = fixed_part(info.FileVersionMS, info.FileVersionLS)
        record["product version"] = fixed_part(info.ProductVersionMS, info.ProductVersionLS)
    return record


def described(record):
    return ", ".join(f"{key} {value or 'none'}" for key, value in record.items())
