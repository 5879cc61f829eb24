#!/usr/bin/env python3
"""Fails when a source folder (or the test folder that mirrors it) includes a header of a higher
layer, or when its CMake file links a library of a higher layer. The layers run upward in the order
of LAYERS; a folder may use its own layer and those below it, and within a layer only the pairs
ALLOWED names."""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# (folder prefix, layer rank). The longest matching prefix decides a file's folder.
LAYERS = [
    ("platform/win32/raster", 10),
    ("platform/win32/kernel", 11),
    ("platform/win32/gdi", 12),
    ("platform/display", 13),
    ("platform/win32/user", 14),
    # Only the platform_win32 target, which gathers the window system's libraries.
    ("platform/win32", 15),
    ("platform/vcl", 16),
    ("platform/mfc", 16),
    ("platform/cximage", 16),
    ("libs/base", 20),
    ("libs/XML", 21),
    # The codec bridge library and its engine: a deliverable of its own on the platform and the
    # foundation library; the program includes only its interface headers and loads it at run time.
    ("bridge", 22),
    ("formats", 30),
    ("picture", 40),
    ("core", 50),
    # Layer 6 ranked by its build order: the framework on the toolkit, the library on the
    # framework, the tool panels on the tools, the framework and the toolkit, the assistant on
    # any of them.
    ("libs/GUI", 45),
    ("tools", 60),
    ("loaders", 60),
    ("formats/service", 60),
    ("formats/dialogs", 60),
    ("effects/framework", 61),
    ("effects/library", 62),
    # The effect test driver (tests only): runs any effect of the library on picture files.
    ("effects/driver", 63),
    ("toolpanels", 62),
    ("browser", 63),
    ("assistant", 64),
    ("app", 70),
]

# Folders of one rank that may use each other only in this direction (user -> used).
ALLOWED = {
    ("formats/service", "formats/dialogs"),
    # The open dialog shows its preview through the toolkit's monitor gamma curves; libs/GUI uses no formats/*.
    ("formats/service", "libs/GUI"),
    # The option dialogs are skinned dialog forms with the toolkit's buttons and integer edit.
    ("formats/dialogs", "libs/GUI"),
}

SKIP_DIRS = {"bench", "fuzz", "build", "resources", "scripts", ".git", "cmake", ".ci"}


def folder_of(rel):
    # A test folder mirrors the folder it tests and may use no more than it.
    if rel.startswith("tests/"):
        rel = rel[len("tests/"):]
    best = None
    for prefix, rank in LAYERS:
        if rel == prefix or rel.startswith(prefix + "/"):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, rank)
    return best


def main():
    headers = {}  # basename -> (folder, rank)
    sources = []
    for dirpath, dirnames, filenames in os.walk(ROOT):
        rel_dir = os.path.relpath(dirpath, ROOT)
        top = rel_dir.split(os.sep)[0]
        if top in SKIP_DIRS or top.startswith("build"):
            dirnames[:] = []
            continue
        for name in filenames:
            rel = os.path.normpath(os.path.join(rel_dir, name))
            owner = folder_of(rel)
            if owner is None:
                continue
            if name.endswith((".h", ".hpp")):
                headers.setdefault(name, []).append(owner)
            if name.endswith((".h", ".hpp", ".cpp", ".c")) or name == "CMakeLists.txt":
                sources.append((rel, owner))

    targets = {}  # CMake target -> folder owner
    for rel, owner in sources:
        if os.path.basename(rel) != "CMakeLists.txt":
            continue
        text = open(os.path.join(ROOT, rel), encoding="utf-8").read()
        for m in re.finditer(r"(?:brovista_library|add_library)\(\s*([A-Za-z0-9_]+)", text):
            targets[m.group(1)] = owner

    include_re = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
    problems = []
    for rel, owner in sources:
        text = open(os.path.join(ROOT, rel), encoding="utf-8", errors="replace").read()
        if os.path.basename(rel) == "CMakeLists.txt":
            for m in re.finditer(r"(?:target_link_libraries|brovista_test)\(\s*(\S+)([^)]*)\)", text):
                for lib in m.group(2).split():
                    dep = targets.get(lib)
                    if dep and not allowed(owner, dep):
                        problems.append(f"{rel}: links {lib} ({dep[0]}) from {owner[0]}")
            for m in re.finditer(r"target_include_directories\([^)]*\)", text):
                for ref in re.findall(r"\$\{CMAKE_SOURCE_DIR\}/([A-Za-z0-9_/]+)", m.group(0)):
                    dep = folder_of(ref)
                    if dep and not allowed(owner, dep):
                        problems.append(f"{rel}: includes the folder {ref} ({dep[0]}) from {owner[0]}")
            continue
        for m in include_re.finditer(text):
            inc = m.group(1)
            base = os.path.basename(inc)
            cands = headers.get(base, [])
            local = os.path.normpath(os.path.join(os.path.dirname(rel), inc))
            if os.path.exists(os.path.join(ROOT, local)):
                cands = [folder_of(local)]
            for dep in cands:
                if not allowed(owner, dep):
                    problems.append(f"{rel}: includes {inc} ({dep[0]}) from {owner[0]}")
    for p in problems:
        print(p)
    if problems:
        print(f"layer check: {len(problems)} dependencies run against the layers", file=sys.stderr)
        return 1
    print("layer check: every dependency runs down the layers")
    return 0


def allowed(user, used):
    if user[0] == used[0] or used[1] < user[1]:
        return True
    return (user[0], used[0]) in ALLOWED


if __name__ == "__main__":
    sys.exit(main())
