#!/usr/bin/env python3
"""Checks that every dialog template of the task assistant holds every control its page or
category asks for, of the kind the page's member is.

Usage: check-tutor-templates.py --sources ASSISTANT_FOLDER --templates RCDATA_FOLDER

The classes and their templates come from the assistant's own tables (the page table's
Create<Class> entries and the panel's MakeCategory<Class> entries); the names a class asks for are
the RequireComponent calls of its constructor and of its bases' constructors, the kind of each is
the class of the member it is stored into. A template is an RCDATA file named after it with the
extension ".xml". A named control that its class does not ask for is a fault too (a name the
page was meant to bind, or one this check failed to read from the sources). Prints one line per fault and exits with 1 when there is any, else 0.
"""
import argparse
import os
import re
import sys
import xml.etree.ElementTree as ET

# The toolkit's member classes and the template classes that make them.
KINDS = {
    "GcButton": "Button",
    "GcCheckBox": "CheckBox",
    "GcComboBox": "ComboBox",
    "GcImage": "Image",
    "GcNumEdit": "NumEdit",
    "GcPanel": "Panel",
    "GcTextBlock": "TextBlock",
    "GcTextLink": "TextLink",
    "GcTrackBar": "TrackBar",
}

CLASS_RE = re.compile(r"\bclass\s+(\w+)\s*:\s*public\s+(\w+)")
MEMBER_RE = re.compile(r"\b(Gc\w+)\s*\*\s*(\w+)\s*=\s*nullptr\s*;")
CTOR_RE = re.compile(r"^(\w+)::\1\s*\(", re.M)
REQUIRE_RE = re.compile(r'RequireComponent\(\s*"([^"]+)"\s*,\s*(\w+)\s*\)')
PAGE_RE = re.compile(r'\{\s*\d+\s*,\s*"(TUTOR_\w+)"\s*,\s*"[^"]*"\s*,\s*Create<(\w+)>\s*\}')
CATEGORY_RE = re.compile(r'\{\s*"(TUTOR_\w+)"\s*,\s*MakeCategory<(\w+)>')


def read_sources(folder):
    bases, members, required, templates = {}, {}, {}, {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if not name.endswith((".h", ".cpp")):
            continue
        text = open(path, encoding="utf-8").read()
        for cls, base in CLASS_RE.findall(text):
            bases[cls] = base
        if name.endswith(".h"):
            cls = name[:-2]
            for kind, member in MEMBER_RE.findall(text):
                members.setdefault(cls, {})[member] = kind
        else:
            # The calls of each constructor body, up to the next constructor of the file.
            starts = [(m.start(), m.group(1)) for m in CTOR_RE.finditer(text)]
            for i, (start, cls) in enumerate(starts):
                end = starts[i + 1][0] if i + 1 < len(starts) else len(text)
                for control, member in REQUIRE_RE.findall(text[start:end]):
                    required.setdefault(cls, []).append((control, member))
            for template, cls in PAGE_RE.findall(text) + CATEGORY_RE.findall(text):
                templates[template] = cls
    return bases, members, required, templates


def names_of(cls, bases, members, required):
    """(control name, template class or None) of the class and its bases."""
    out = []
    while cls:
        for control, member in required.get(cls, []):
            kind = members.get(cls, {}).get(member)
            out.append((control, KINDS.get(kind)))
        cls = bases.get(cls)
    return out


def template_components(path):
    root = ET.parse(path).getroot()
    if root.tag != "Dialog":
        return None
    found = {}
    for element in root.iter("Component"):
        if "name" in element.attrib:
            found[element.attrib["name"]] = element.attrib.get("class")
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sources", required=True)
    parser.add_argument("--templates", required=True)
    args = parser.parse_args()
    bases, members, required, templates = read_sources(args.sources)
    faults = []
    if not templates:
        faults.append("no page or category table found in " + args.sources)
    for template, cls in sorted(templates.items()):
        path = os.path.join(args.templates, template + ".xml")
        if not os.path.exists(path):
            faults.append(f"{template} is missing (class {cls})")
            continue
        try:
            found = template_components(path)
        except ET.ParseError as e:
            faults.append(f"{template} is not well-formed: {e}")
            continue
        if found is None:
            faults.append(f"{template} has no Dialog root")
            continue
        wanted = names_of(cls, bases, members, required)
        # A page that only explains asks for nothing; then its template names nothing either.
        asked = {control for control, _ in wanted}
        for control in sorted(found):
            if control not in asked:
                faults.append(f"{template} names {control}, which class {cls} does not bind")
        for control, kind in wanted:
            if control not in found:
                faults.append(f"{template} lacks {control}")
            elif kind and found[control] != kind:
                faults.append(f"{template}: {control} is a {found[control]}, its member a {kind}")
    for line in faults:
        print(line)
    if faults:
        return 1
    print(f"{len(templates)} templates hold every control their classes ask for")
    return 0


if __name__ == "__main__":
    sys.exit(main())
