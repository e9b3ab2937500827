#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Checks an XML gauge written for the sound bridge: it is well-formed XML with a Gauge root, and
every L: variable it names is one the bridge registers.   xml_gauge_check.py FILE"""
import re
import sys
from xml.parsers import expat

REGISTERED = {"PanelViewActive", "XMLStopSND", *(f"XMLSND{n}" for n in range(1, 201))}
VARIABLE = re.compile(r"\(\s*>?\s*L:([^,)]*)")


def problems_of(path):
    problems, named, text, elements = [], [], [], []
    parser = expat.ParserCreate()

    def check(line, value):
        for match in VARIABLE.finditer(value):
            name = match.group(1).strip()
            named.append(name)
            if name not in REGISTERED:
                problems.append(f"{path}:{line}: L:{name} is no variable of the sound bridge; expected "
                                "PanelViewActive, XMLSND1 to XMLSND200 or XMLStopSND")

    # Text arrives in pieces (each entity is one), so it is checked whole at the next tag.
    def flush():
        if text:
            check(text[0][0], "".join(piece for _, piece in text))
            text.clear()

    def start(tag, attributes):
        flush()
        if not elements and tag != "Gauge":
            problems.append(f"{path}:{parser.CurrentLineNumber}: root element <{tag}>, expected <Gauge>")
        elements.append(tag)
        for value in attributes.values():
            check(parser.CurrentLineNumber, value)

    parser.StartElementHandler = start
    parser.EndElementHandler = lambda tag: flush()
    parser.CharacterDataHandler = lambda piece: text.append((parser.CurrentLineNumber, piece))
    try:
        with open(path, "rb") as file:
            parser.ParseFile(file)
    except expat.ExpatError as error:
        return [f"{path}:{error.lineno}:{error.offset}: not well-formed XML: {expat.ErrorString(error.code)}"]
    if not named:
        problems.append(f"{path}: names no L: variable, expected the sound bridge's commands")
    return problems


found = [problem for path in sys.argv[1:] for problem in problems_of(path)]
for problem in found:
    print(problem, file=sys.stderr)
sys.exit(1 if found else 0)
