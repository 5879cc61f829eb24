#!/usr/bin/env python3
"""Every string id the program's sources use must be in the English string table.

Ids are taken from the calls of the string lookups (LoadRStr, LoadRStrGString, FormatRStr,
FormatWithProductTitle, LoadStringA with a literal id) and, since menus, dialogs and category lists
keep their ids in tables or pass them through helpers, from every integer literal in the band of
the program's string ids. Comments and string literals are not read. Prints each missing id with
the places that use it and exits 1 when any is missing.
"""
import argparse
import os
import re
import sys

# The program's string ids start at 0xC000; the table ends below 51200.
ID_LOW, ID_HIGH = 49152, 51199
SOURCE_FOLDERS = ["app", "core", "libs", "effects", "tools", "toolpanels", "assistant", "formats", "picture",
                  "browser"]
LOOKUP = re.compile(r"\b(?:LoadRStr|LoadRStrGString|FormatRStr|FormatWithProductTitle|LoadStringA)\s*\(\s*"
                    r"(?:[A-Za-z_:]+\s*,\s*)?(\d+)")
LITERAL = re.compile(r"(?<![\w.])(\d+)(?![\w.])")
# Comments, string and character literals, in one pass so that a quote inside a comment (or the
# reverse) is read right.
NOISE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def strip_noise(text):
    # Keep the line breaks so that the reported lines stay right.
    return NOISE.sub(lambda m: "\n" * m.group(0).count("\n") if not m.group(0).startswith('"') else '""', text)


def used_ids(root):
    uses = {}
    for folder in SOURCE_FOLDERS:
        base = os.path.join(root, folder)
        for dirpath, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    code = strip_noise(f.read())
                found = set()
                for m in LOOKUP.finditer(code):
                    found.add((int(m.group(1)), code.count("\n", 0, m.start()) + 1))
                for m in LITERAL.finditer(code):
                    value = int(m.group(1))
                    if ID_LOW <= value <= ID_HIGH:
                        found.add((value, code.count("\n", 0, m.start()) + 1))
                for value, line in found:
                    uses.setdefault(value, []).append("%s:%d" % (os.path.relpath(path, root), line))
    return uses


def table_ids(path):
    ids = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            head = line.split("\t", 1)[0]
            if head.isdigit():
                ids.add(int(head))
    return ids


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True, help="the source tree")
    parser.add_argument("--table", required=True, help="the string table")
    args = parser.parse_args()
    uses = used_ids(args.root)
    table = table_ids(args.table)
    missing = sorted(set(uses) - table)
    for value in missing:
        print("string id %d is missing from %s (used at %s)" % (value, args.table, ", ".join(sorted(uses[value]))))
    if not uses:
        print("no string id found below %s" % args.root)
        return 1
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
