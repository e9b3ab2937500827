#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Reads an unpacked release as a panel developer does and refuses what would stop a first
install: a 32-bit binary importing what Windows XP lacks, a 64-bit one importing from beyond
Windows' own libraries, a binary of the wrong kind for its place or with other exports than its
own, a GaugeSound.dll whose version cannot be told,
a gauge file without the module's own version, a binary not stripped of its symbols, missing
notices, a panel.cfg block of the guide that would not load as written (a gap in its numbers, a
gauge past its window, a pop-up window without its title line) or that leaves the sound bridge's
white pixel in sight, a second [Window Titles] section, a guide without its virtual cockpit or
pop-up window sections or without what a panel developer must find in it (the trust answer's
file for each simulator that asks, GaugeSound.dll's three functions, its log and removing it), a
placeholder left, an XML example whose channel has no playable wave in the archive or whose
text does not follow what it shows, and a file the guide names that the archive lacks or one it
holds that the guide does not name. With --archive, the archive's entries too: one folder,
regular files readable by all, fixed times.

  release_archive_check.py --folder UNPACKED/Kestrawing-<version> --version VERSION
                           [--archive Kestrawing-<version>.zip] [--known-beyond-xp FILE]

--known-beyond-xp names a binary that imports GetTickCount64, which the import check must refuse.
"""
import argparse
import re
import struct
import sys
import wave
import zipfile
from pathlib import Path
from typing import Callable, NamedTuple
from xml.parsers import expat

import pefile

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "lib"))
from version_resource import MODULE_VERSION, described, version_record, version_strings  # noqa: E402
from windows_7_imports import imports_beyond_windows_7  # noqa: E402
from windows_imports import imports_beyond_windows  # noqa: E402
from windows_xp_imports import imports_beyond_xp  # noqa: E402

GUIDE = "USER-GUIDE.txt"
X64 = "Prepar3D-v4-and-later-64bit"


class Kind(NamedTuple):
    """One kind of the archive's binaries: its gauge file and GaugeSound.dll, their PE header's
    machine and optional-header magic, the check of what they import, and the live preview's
    program of that kind with its start."""
    name: str
    module: str
    library: str
    machine: int
    magic: int
    imports_beyond: Callable[[Path], list]
    preview: str


# The 32-bit files load on Windows XP too, as the guide promises; the 64-bit ones need only
# Windows' own libraries.
KINDS = [
    Kind("32-bit", "Kestrawing.gau", "GaugeSound/GaugeSound.dll", 0x14C, 0x10B, imports_beyond_xp, "Preview/32-bit"),
    Kind("64-bit", f"{X64}/Kestrawing.gau", f"{X64}/GaugeSound.dll", 0x8664, 0x20B, imports_beyond_windows,
         "Preview/64-bit"),
]
MODULE_EXPORTS = {"Linkage", "ImportTable"}
LIBRARY_EXPORTS = {"GaugePlaySound", "GaugeStopSound", "TerminateSounds"}
# What each notice must hold: the licence texts of the runtimes linked into the binaries.
NOTICES = {
    "Notices/GCC-runtime-libraries.txt": ["GCC RUNTIME LIBRARY EXCEPTION", "GNU GENERAL PUBLIC LICENSE",
                                          "Version 3, 29 June 2007"],
    "Notices/MinGW-w64-runtime.txt": ["License: ZPL-2.1", "Redistributions in binary form must reproduce",
                                      "Files: mingw-w64-libraries/winpthreads/*"],
    "Notices/Boost.txt": ["Boost Software License - Version 1.0", "kestrawing-live.exe"],
    "Notices/nlohmann-json.txt": ["Copyright: 2013-2022 Niels Lohmann", "Permission is hereby granted",
                                  "kestrawing-live.exe"],
}
LIVE_PROGRAM = "kestrawing-live.exe"
START_PREVIEW = "Start preview.cmd"
# The files the starts name by their places, from the start's own folder (%HERE%).
START_REFERENCE = re.compile(r'"%HERE%([^"]*)"')
# The guide's sections that a panel developer looks for, by the words of their headings.
SECTIONS = {"pop-up window": "A pop-up window for the monitors", "virtual cockpit": "The virtual cockpit"}
MONITOR_SIZE = (400, 397)
# Files the guide may name that are the user's, Windows' or a Prepar3D add-on package's own, not
# the archive's.
NOT_SHIPPED = {"SND200.wav", "SNDn.wav", "msvcrt.dll", "add-on.xml", "fs9.exe", "fsx.exe", "Prepar3D.exe"}
# A name with the extension of a file the archive could hold (or of a document of the sources,
# which it does not), with any folders before it.
FILE_NAME = re.compile(r"(?:[A-Za-z0-9_-]+[\\/])*[A-Za-z0-9_-]+\.(?:gau|dll|txt|xml|wav|exe|cmd|json|md)\b")
OUR_GAUGE = re.compile(r"^(Kestrawing|KestrawingSoundDemo)!")
BRIDGE = "Kestrawing!Kestrawing_XMLSound"
FACE_BITMAP = 0x1000
# Face pixels around the one a bridge's pixel maps to that must be drawn too, for the simulator's
# own rounding when it scales the face.
FACE_MARGIN = 2
# What a panel developer must find in a section of the guide: the section, what, and its words.
STATEMENTS = [
    ("Installing the gauge file", "where FSX keeps the trust answer", r"fsx\.cfg .*\[Trusted\]"),
    ("Installing the gauge file", "where Prepar3D keeps the trust answer",
     r"Prepar3D\.cfg \(in %APPDATA%\\Lockheed Martin\\Prepar3D v4\\.*\[Trusted\]"),
    ("The sound folder and the wave format", "GaugeSound.log's size bound", r"GaugeSound\.log .*64 KB"),
    ("The sound folder and the wave format", "GaugeSound.log where its folder cannot be written",
     r"not let the simulator write .* no log is made"),
    ("Uninstalling", "GaugeSound.log removed", r"Delete GaugeSound\.log"),
    ("Uninstalling", "the trust answers removed", r"fsx\.cfg or Prepar3D\.cfg"),
    ("GaugeSound.dll: the sound library", "the calling convention", r"Ours is __cdecl"),
]
# The declarations of GaugeSound.dll's functions in the guide.
DECLARATION = re.compile(r"^ +int __cdecl ([A-Za-z]+)\((.*)\);$")
# Each example's texts must show what the simulator says, not what the gauge did last.
EXAMPLE_TEXTS = {"KestrawingSoundDemo/Kestrawing_Overspeed_Tone.xml": "A:AIRSPEED INDICATED"}


def header_problems(path, image, kind, exports):
    """The binary of its kind's machine and PE format, exporting exactly its entries."""
    problems = []
    if image.FILE_HEADER.Machine != kind.machine or image.OPTIONAL_HEADER.Magic != kind.magic:
        problems.append(f"{path}: machine {image.FILE_HEADER.Machine:#x}, optional header "
                        f"{image.OPTIONAL_HEADER.Magic:#x}; expected a {kind.name} file (machine {kind.machine:#x}, "
                        f"{'PE32+' if kind.magic == 0x20B else 'PE32'})")
    # The pointer may stay: it also finds the table of long section names ("/4").
    if image.FILE_HEADER.NumberOfSymbols:
        problems.append(f"{path}: carries a symbol table of {image.FILE_HEADER.NumberOfSymbols} symbols, "
                        "expected none: a shipped binary is stripped whole")
    found = {symbol.name.decode("ascii", "replace") for symbol in
             getattr(getattr(image, "DIRECTORY_ENTRY_EXPORT", None), "symbols", []) if symbol.name}
    if found != exports:
        problems.append(f"{path}: exports [{', '.join(sorted(found))}], "
                        f"expected exactly [{', '.join(sorted(exports))}]")
    return problems


def release_record(version):
    """The version record of our GaugeSound.dll of the release VERSION: the strings as they are, the
    fixed part major, minor, 0, patch."""
    numbers = (version.split(".") + ["0", "0"])[:3]
    fixed = f"{numbers[0]}.{numbers[1]}.0.{numbers[2]}"
    return {"FileVersion": version, "ProductVersion": version, "file version": fixed, "product version": fixed}


def version_problems(folder, version, kind, library, module):
    """Our GaugeSound.dll with the release's version, told apart by its description and licence;
    the gauge file with the module's own version, the same in every release."""
    problems = []
    module_record = version_record(module)
    if module_record != MODULE_VERSION:
        problems.append(f"{folder / kind.module}: version resource: {described(module_record)}; expected the "
                        f"module's own, {described(MODULE_VERSION)}")
    strings = version_strings(library)
    where = f"{folder / kind.library}: version resource"
    if not strings or not hasattr(library, "VS_FIXEDFILEINFO"):
        return problems + [f"{where}: none, expected one that tells our GaugeSound.dll apart"]
    record = version_record(library)
    if record != release_record(version):
        problems.append(f"{where}: {described(record)}; expected the release's, {described(release_record(version))}")
    if "GaugeSound" not in strings.get("FileDescription", ""):
        problems.append(f"{where}: FileDescription \"{strings.get('FileDescription')}\", expected one naming GaugeSound")
    if "MIT" not in strings.get("LegalCopyright", ""):
        problems.append(f"{where}: LegalCopyright \"{strings.get('LegalCopyright')}\", expected the MIT licence")
    return problems


def binary_problems(folder, version):
    problems = []
    for kind in KINDS:
        module, library = pefile.PE(str(folder / kind.module)), pefile.PE(str(folder / kind.library))
        for name, image, exports in ((kind.module, module, MODULE_EXPORTS), (kind.library, library, LIBRARY_EXPORTS)):
            problems += kind.imports_beyond(folder / name) + header_problems(folder / name, image, kind, exports)
        problems += version_problems(folder, version, kind, library, module)
    return problems


def preview_problems(folder, version):
    """Each kind's live program: of its kind, a program and not a library, importing only what
    Windows 7 has, with the release's version; its start naming that program and files the
    archive holds, this kind's module and library among them."""
    problems = []
    for kind in KINDS:
        path = folder / kind.preview / LIVE_PROGRAM
        if not path.is_file():
            problems.append(f"{path}: expected the {kind.name} live preview, found none")
            continue
        image = pefile.PE(str(path))
        if image.FILE_HEADER.Machine != kind.machine or image.OPTIONAL_HEADER.Magic != kind.magic or \
                image.FILE_HEADER.Characteristics & 0x2000:
            problems.append(f"{path}: machine {image.FILE_HEADER.Machine:#x}, expected a {kind.name} program")
        problems += imports_beyond_windows_7(path)
        strings = version_strings(image)
        if strings.get("ProductVersion") != version or "MIT" not in strings.get("LegalCopyright", ""):
            problems.append(f"{path}: version resource: ProductVersion \"{strings.get('ProductVersion')}\", "
                            f"expected \"{version}\" with the MIT licence")
        start = folder / kind.preview / START_PREVIEW
        text = start.read_text(encoding="utf-8") if start.is_file() else ""
        named = {Path(*reference.split("\\")) for reference in START_REFERENCE.findall(text)}
        for wanted in (Path(LIVE_PROGRAM), Path("..", "..", kind.module), Path("..", "..", kind.library)):
            if wanted not in named:
                problems.append(f"{start}: expected a start that names {wanted} from its folder, found "
                                f"{'none' if not text else 'it without'}")
        for reference in sorted(named):
            if not (start.parent / reference).exists():
                problems.append(f"{start}: names {reference}, which the archive does not hold there")
    return problems


def notice_problems(folder):
    problems = []
    for name, phrases in NOTICES.items():
        path = folder / name
        text = path.read_text(encoding="utf-8") if path.is_file() else ""
        problems += [f"{path}: expected a notice holding \"{phrase}\", found {'none' if not text else 'it without'}"
                     for phrase in phrases if phrase not in text]
    return problems


def panel_blocks(lines):
    """The guide's panel.cfg examples: (line number, section name, [(line number, key, value)])."""
    blocks, current = [], None
    for number, line in enumerate(lines, start=1):
        text = line.strip()
        header = re.fullmatch(r"\[([^\]]+)\]", text)
        if header and line.startswith("  "):
            current = (number, header.group(1), [])
            blocks.append(current)
        elif current and line.startswith("  ") and "=" in text and not text.startswith("//"):
            key, value = text.split("=", 1)
            current[2].append((number, key.strip(), value.strip()))
        elif current and not (line.startswith("  ") and text.startswith("//")):
            current = None
    return blocks


def block_problems(path, blocks):
    problems, titled, windows = [], set(), []
    for start, section, entries in blocks:
        keys = {}
        for number, key, value in entries:
            numbered = re.fullmatch(r"([A-Za-z]+)([0-9]{2})", key)
            if numbered:
                keys.setdefault(numbered.group(1).lower(), []).append((number, int(numbered.group(2))))
        for prefix, found in keys.items():
            for place, (number, index) in enumerate(found):
                if index != place:
                    problems.append(f"{path}:{number}: [{section}] numbers {prefix}{index:02d} after "
                                    f"{place} line(s) of {prefix}, expected {prefix}{place:02d}: the simulator stops "
                                    "reading at the first number missing")
                    break
        values = {key.lower(): (number, value) for number, key, value in entries}
        width, height = 1024, 768
        if "size_mm" in values:
            width, height = (int(part) for part in values["size_mm"][1].split(","))
        for number, key, value in entries:
            fields = [field.strip() for field in value.split(",")]
            if not key.lower().startswith("gauge") or not OUR_GAUGE.match(fields[0]):
                continue
            if len(fields) != 5 or not all(re.fullmatch(r"[0-9]+", field) for field in fields[1:]):
                problems.append(f"{path}:{number}: {key}={value}: expected the gauge, x, y, width and height")
                continue
            x, y, w, h = (int(field) for field in fields[1:])
            if x + w > width or y + h > height:
                problems.append(f"{path}:{number}: {fields[0]} ends at x = {x + w}, y = {y + h}, expected it "
                                f"within the window's {width} x {height}")
            if fields[0].startswith("Kestrawing!EDM700") and abs(w * MONITOR_SIZE[1] - h * MONITOR_SIZE[0]) > w * 2:
                problems.append(f"{path}:{number}: {fields[0]} at {w} x {h}, expected the face's 400 x 397 aspect")
        if section == "Window Titles":
            titled |= {int(key[6:]) for _, key, _ in entries if re.fullmatch(r"(?i)window[0-9]{2}", key)}
        window = re.fullmatch(r"Window([0-9]{2})", section)
        if window:
            windows.append((start, section, int(window.group(1)), values))
    # Every window but the main one that holds a monitor is a pop-up window at the face's size.
    popups = [(start, section, index, values) for start, section, index, values in windows
              if index != 0 and any(key.startswith("gauge") and value.startswith("Kestrawing!EDM700")
                                    for key, (_, value) in values.items())]
    if not popups:
        problems.append(f"{path}: expected a pop-up window section for a monitor, found none")
    for start, section, index, values in popups:
        missing = sorted({"window_size", "position", "ident", "visible"} - set(values))
        if values.get("size_mm", (0, ""))[1] != "400,397" or missing or \
                not re.match(r"Kestrawing!EDM700_[LR], 0, 0, 400, 397$", values.get("gauge00", (0, ""))[1]):
            problems.append(f"{path}:{start}: [{section}]: expected a complete pop-up window at 400 x 397 (size_mm, "
                            f"window_size, position, visible, ident, gauge00 a monitor at 0, 0, 400, 397)"
                            f"{', lacking ' + ', '.join(missing) if missing else ''}")
        if index not in titled:
            problems.append(f"{path}:{start}: [{section}] has no line in a [Window Titles] section, "
                            f"expected Window{index:02d}=")
    if not any(re.fullmatch(r"VCockpit[0-9]{2}", section) and any(OUR_GAUGE.match(value) for _, _, value in entries)
               for _, section, entries in blocks):
        problems.append(f"{path}: expected a [VCockpitNN] section placing the monitors, found none")
    return problems


def monitor_face(module):
    """The monitors' face from a gauge file's resources: (width, height, is_black(x, y)) with y
    from the top."""
    image = pefile.PE(str(module))
    bitmap = next(entry for kind in image.DIRECTORY_ENTRY_RESOURCE.entries if kind.id == 2
                  for entry in kind.directory.entries if entry.id == FACE_BITMAP)
    data_entry = bitmap.directory.entries[0].data.struct
    dib = image.get_data(data_entry.OffsetToData, data_entry.Size)
    header, width, height, _, depth = struct.unpack_from("<IiiHH", dib)
    if depth != 24:
        raise ValueError(f"{module}: bitmap {FACE_BITMAP:#x} of {depth} bits, expected 24")
    stride = (width * 3 + 3) // 4 * 4

    def is_black(x, y):
        at = header + (height - 1 - y) * stride + x * 3
        return dib[at:at + 3] == b"\0\0\0"
    return width, height, is_black


def placements(entries):
    """The gauges of a block's entries as (line number, gauge number, name, x, y, width, height),
    for those given with all four numbers."""
    found = []
    for number, key, value in entries:
        index = re.fullmatch(r"(?i)gauge([0-9]{2})", key)
        fields = [field.strip() for field in value.split(",")]
        if index and len(fields) == 5 and all(re.fullmatch(r"[0-9]+", field) for field in fields[1:]):
            found.append((number, int(index.group(1)), fields[0], *(int(field) for field in fields[1:])))
    return found


def face_covers(bridge, monitor, face):
    """Whether MONITOR, a placement, is a monitor numbered after BRIDGE whose face is drawn over
    every pixel of it (the simulator leaves pure black out)."""
    width, height, is_black = face
    _, index, _, x, y, w, h = bridge
    _, later, name, mx, my, mw, mh = monitor
    if later <= index or not name.startswith("Kestrawing!EDM700") or \
            not (mx <= x and x + w <= mx + mw and my <= y and y + h <= my + mh):
        return False
    for px in range(x, x + w):
        for py in range(y, y + h):
            fx, fy = int((px - mx + 0.5) * width / mw), int((py - my + 0.5) * height / mh)
            if any(is_black(ax, ay) for ax in range(max(fx - FACE_MARGIN, 0), min(fx + FACE_MARGIN, width - 1) + 1)
                   for ay in range(max(fy - FACE_MARGIN, 0), min(fy + FACE_MARGIN, height - 1) + 1)):
                return False
    return True


def bridge_problems(path, blocks, face):
    """Every sound bridge of the guide's blocks under a monitor's face drawn after it: else its
    white pixel shows."""
    problems = []
    for _, section, entries in blocks:
        gauges = placements(entries)
        for bridge in (gauge for gauge in gauges if gauge[2] == BRIDGE):
            if not any(face_covers(bridge, monitor, face) for monitor in gauges):
                number, _, _, x, y, w, h = bridge
                problems.append(f"{path}:{number}: [{section}] places the sound bridge at {x}, {y}, {w} x {h}, where no "
                                "monitor drawn after it covers it with its face: its white pixel shows; expected it "
                                "under a later monitor's face, away from its black corners")
    return problems


def window_titles_problems(path, lines):
    """The new windows' titles marked as lines for the panel's existing [Window Titles] section:
    printed as a section alone, they would give a panel that has one a second."""
    problems = []
    for start, line in enumerate(lines):
        if line.strip() != "[Window Titles]":
            continue
        marked = False
        for number, entry in enumerate(lines[start + 1:], start=start + 2):
            text = entry.strip()
            if not entry.startswith("  ") or not text:
                break
            marked = marked or (text.startswith("//") and "existing [Window Titles]" in text)
            title = re.fullmatch(r"(?i)window([0-9]{2})=.*", text)
            if title and int(title.group(1)) != 0 and not marked:
                problems.append(f"{path}:{number}: {text} stands in a [Window Titles] section of its own; expected "
                                "a comment before it that says to add it to the existing [Window Titles] section")
                break
    return problems


def guide_sections(lines):
    """Each numbered section of the guide by its title: its text, whitespace made single spaces."""
    sections, title = {}, None
    for line, below in zip(lines, lines[1:] + [""]):
        if re.match(r"[0-9]+\. ", line) and re.fullmatch(r"-+", below):
            title = line.split(". ", 1)[1]
            sections[title] = []
        elif title:
            sections[title].append(line)
    return {title: " ".join(" ".join(body).split()) for title, body in sections.items()}


def statement_problems(path, lines, library_exports):
    sections = guide_sections(lines)
    problems = [f"{path}: section \"{section}\": expected {what}, found no \"{pattern}\""
                for section, what, pattern in STATEMENTS if not re.search(pattern, sections.get(section, ""))]
    declared = sorted(match.group(1) for match in map(DECLARATION.match, lines) if match)
    if declared != sorted(library_exports):
        problems.append(f"{path}: declares GaugeSound.dll's functions [{', '.join(declared)}], expected one "
                        f"declaration (int __cdecl NAME(...);) of each of its exports [{', '.join(sorted(library_exports))}]")
    return problems


def listed_files(path, lines):
    """The files of the guide's "What is in this archive" list."""
    start = lines.index("What is in this archive") + 2
    names = []
    for line in lines[start:]:
        if line.strip() and not line.startswith("  "):
            break
        # The name, which may hold single spaces, and its description after two or more.
        first = re.split(r"\s{2,}", line.strip())[0] if line.strip() else ""
        if FILE_NAME.fullmatch(first.replace(START_PREVIEW, "Start-preview.cmd")):
            names.append(first)
    return names


def guide_problems(folder, version):
    path = folder / GUIDE
    text = path.read_text(encoding="utf-8")
    lines = text.replace("\r\n", "\n").split("\n")
    blocks = panel_blocks(lines)
    problems = block_problems(path, blocks) + window_titles_problems(path, lines)
    problems += bridge_problems(path, blocks, monitor_face(folder / KINDS[0].module))
    library = pefile.PE(str(folder / KINDS[0].library))
    problems += statement_problems(path, lines, {symbol.name.decode("ascii", "replace") for symbol in getattr(
        getattr(library, "DIRECTORY_ENTRY_EXPORT", None), "symbols", []) if symbol.name})
    # A section's heading is its numbered title over a line of dashes, not its line in the contents.
    headings = {line.split(". ", 1)[1] for line, below in zip(lines, lines[1:])
                if re.match(r"[0-9]+\. ", line) and re.fullmatch(r"-+", below)}
    problems += [f"{path}: expected a section on the {what}, \"{title}\", found none"
                 for what, title in SECTIONS.items() if title not in headings]
    for versioned in (path, folder / "GaugeSound" / "README.txt"):
        written = versioned.read_text(encoding="utf-8")
        if f"Kestrawing {version}" not in written or re.search(r"@[A-Z_]+@", written):
            problems.append(f"{versioned}: expected the version {version} in place of every placeholder")
    shipped = sorted(str(file.relative_to(folder)) for file in folder.rglob("*") if file.is_file())
    listed = listed_files(path, lines)
    if sorted(listed) != shipped:
        problems.append(f"{path}: \"What is in this archive\" lists [{', '.join(sorted(listed))}], the archive "
                        f"holds [{', '.join(shipped)}]")
    names = {Path(name).name for name in shipped} | set(shipped)
    for readme in (path, folder / "GaugeSound" / "README.txt"):
        for number, line in enumerate(readme.read_text(encoding="utf-8").splitlines(), start=1):
            # The one name with a space is taken whole, and is the archive's.
            for match in FILE_NAME.finditer(line.replace(START_PREVIEW, "")):
                name = match.group(0).replace("\\", "/")
                if name not in names and Path(name).name not in names and Path(name).name not in NOT_SHIPPED:
                    problems.append(f"{readme}:{number}: names {match.group(0)}, which the archive does not hold")
    return problems


def example_channels(path):
    """The channels an XML gauge writes commands into, from its attributes and texts."""
    channels = set()
    parser = expat.ParserCreate()
    pieces = []
    parser.CharacterDataHandler = pieces.append
    parser.StartElementHandler = lambda tag, attributes: pieces.extend(attributes.values())
    with open(path, "rb") as file:
        parser.ParseFile(file)
    for match in re.finditer(r"\(\s*>?\s*L:XMLSND([0-9]+)", "".join(pieces)):
        channels.add(int(match.group(1)))
    return channels


def example_text_problems(folder):
    problems = []
    for name, variable in EXAMPLE_TEXTS.items():
        texts, inside = [], []
        parser = expat.ParserCreate()
        parser.StartElementHandler = lambda tag, _: inside.append(tag) if tag == "String" else None
        parser.EndElementHandler = lambda tag: inside.pop() if tag == "String" else None
        parser.CharacterDataHandler = lambda piece: texts.append(piece) if inside else None
        with open(folder / name, "rb") as file:
            parser.ParseFile(file)
        text = "".join(texts)
        if variable not in text or "G:" in text:
            problems.append(f"{folder / name}: its text \"{text}\" reads {'a gauge variable' if 'G:' in text else 'no '}"
                            f"{'' if 'G:' in text else variable}; expected it to follow ({variable}) itself")
    return problems


def sound_problems(folder):
    problems = []
    for example in sorted(folder.glob("KestrawingSoundDemo/*.xml")):
        for channel in sorted(example_channels(example)):
            name = f"SND{channel}.wav"
            found = sorted(folder.rglob(name))
            if not found:
                problems.append(f"{example}: plays channel {channel}, expected {name} in the archive, found none")
                continue
            try:
                with wave.open(str(found[0]), "rb") as sound:
                    shape = (sound.getsampwidth(), sound.getnchannels(), sound.getframerate())
                    frames = sound.readframes(sound.getnframes())
            except (wave.Error, EOFError) as error:
                problems.append(f"{found[0]}: expected a PCM wave file, got: {error}")
                continue
            silence = b"\x80" if shape[0] == 1 else b"\x00"
            if shape[0] not in (1, 2) or shape[1] not in (1, 2) or not 8000 <= shape[2] <= 48000 or \
                    not frames.strip(silence):
                problems.append(f"{found[0]}: {shape[0] * 8}-bit, {shape[1]} channel(s), {shape[2]} Hz, "
                                f"{len(frames)} bytes; expected a sounding 8- or 16-bit mono or stereo wave "
                                "at 8000 to 48000 Hz, as the guide promises GaugeSound.dll plays")
    return problems


def archive_problems(folder, version):
    return binary_problems(folder, version) + preview_problems(folder, version) + notice_problems(folder) + \
        guide_problems(folder, version) + example_text_problems(folder) + sound_problems(folder)



def entry_problems(archive, version):
    """The archive's entries as unzip makes them: all in the one folder, regular files readable by
    all (made on Unix, mode 0100644), at the fixed time that keeps the archive the same."""
    problems = []
    with zipfile.ZipFile(archive) as opened:
        for info in opened.infolist():
            where = f"{archive}: {info.filename}"
            if not info.filename.startswith(f"Kestrawing-{version}/"):
                problems.append(f"{where}: expected every entry in the folder Kestrawing-{version}/")
            mode = info.external_attr >> 16
            if info.create_system != 3 or mode != 0o100644:
                problems.append(f"{where}: mode {mode:#o} made on system {info.create_system}, expected a regular "
                                "file readable by all, 0o100644 made on Unix (3)")
            if info.date_time != (1980, 1, 1, 0, 0, 0):
                problems.append(f"{where}: time {info.date_time}, expected the fixed 1980-01-01 00:00")
    return problems


def report(problems):
    """Prints each problem; the exit status, 1 when there was any."""
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", type=Path, required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--archive", type=Path)
    parser.add_argument("--known-beyond-xp", type=Path)
    arguments = parser.parse_args()
    problems = archive_problems(arguments.folder, arguments.version)
    if arguments.archive:
        problems += entry_problems(arguments.archive, arguments.version)
    if arguments.known_beyond_xp and not any("GetTickCount64" in problem
                                             for problem in imports_beyond_xp(arguments.known_beyond_xp)):
        problems.append(f"{arguments.known_beyond_xp}: imports GetTickCount64, which the XP import check let pass")
    return report(problems)


if __name__ == "__main__":
    sys.exit(main())
