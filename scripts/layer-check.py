#!/usr/bin/env python3
"""Fails when a source folder (or the test folder that mirrors it) includes a header of a higher
layer, quoted or angled, or when its CMake file links a library of a higher layer, and when a
source or test folder has no rank at all. The layers run upward in the order of LAYERS; a folder
may use its own layer and those below it, and within a layer only the pairs ALLOWED names.

--root checks another tree (the check's own test plants faults in a copy)."""
import argparse
import os
import re
import sys

# (folder prefix, layer rank or the folder it counts as). The longest matching prefix decides a
# file's folder. A test folder mirrors the folder it tests (tests/core ranks as core); the entries
# that start with "tests/" are test folders that mirror none.
LAYERS = [
    # The helpers of every layer's tests: the folder ranks below everything it helps test; a helper
    # that includes a layer's headers counts as that layer.
    ("tests/support", 5),
    ("tests/support/MemoryStream.h", "libs/base"),
    ("tests/support/CountingStream.h", "libs/base"),
    ("tests/support/PixelMemory.h", "picture"),
    # 1. The platform.
    ("platform/win32/raster", 10),
    ("platform/win32/kernel", 11),
    ("platform/win32/gdi", 12),
    ("platform/display", 13),
    ("platform/win32/user", 14),
    # Only the platform_win32 target, which gathers the window system's libraries.
    ("platform/win32", 15),
    ("platform/vcl", 16),
    ("platform/mfc", 16),
    # A VCL program hosting an MFC library (tests only): above both class libraries.
    ("tests/platform/mfc/vclhost", 17),
    ("platform/cximage", 16),
    ("platform/twain", 16),
    # The filter plug-in interface, a C header that plug-ins build against too.
    ("platform/pisdk", 16),
    # 2. The foundation library.
    ("libs/base", 20),
    ("libs/XML", 21),
    # The codec bridge library and its engine: a deliverable of its own on the platform and the
    # foundation library; the program includes only its interface headers and loads it at run time.
    ("bridge", 22),
    # The news-feed host's interfaces and records, beside the codec bridge: the program includes
    # them and loads the host library at run time.
    ("nfchost", 22),
    # The self-extracting installer's engine and program: a deliverable of its own on the platform.
    ("stub", 22),
    # 3. The picture-file codecs.
    ("formats", 30),
    # The panorama library: a deliverable of its own on the platform, the foundation library and
    # the codecs (it reads its inputs with the BMP reader); the program includes only its table's
    # header and loads it at run time.
    ("pano", 31),
    # 4. The picture model.
    ("picture", 40),
    # 5. The skinned toolkit: it knows no program, only the codecs to decode its skin pictures.
    ("libs/GUI", 45),
    # 6. The core.
    ("core", 50),
    # 7. Ranked by the build order: the loader service on its dialogs; the renderer; the tools on
    # the renderer (their overlays draw into its blocks); the effect framework on the tools' window
    # interface, the library on the framework; the tool panels on the tools, the framework and the
    # toolkit; the browser and the assistant on any of them.
    ("loaders/dialogs", 70),
    ("loaders/service", 71),
    ("view", 72),
    ("tools", 73),
    ("effects/framework", 74),
    ("effects/library", 75),
    # The effect test driver (tests only): runs any effect of the library on picture files.
    ("effects/driver", 76),
    ("toolpanels", 75),
    ("browser", 76),
    ("assistant", 77),
    # The program's skin set and cursors, read through the skin service and the loader service.
    ("tests/resources", "loaders/service"),
    # 8. The program, and the tests that run it as a user would.
    ("app", 80),
    ("tests/scenario", "app"),
]

# Folders of one rank that may use each other only in this direction (user -> used).
ALLOWED = set()

# Not source folders: build output, data, build helpers and their tests, benchmarks and fuzz targets of
# the whole program, the test fixtures' files.
SKIP_DIRS = {"bench", "fuzz", "resources", "scripts", "cmake", "tests/data", "tests/scripts"}

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c")
# What makes a CMake file more than a list of the folders below it.
TARGET_RE = re.compile(r"\b(?:brovista_library|brovista_test|add_library|add_executable)\(")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)


def folder_of(rel):
    best = None
    for candidate in (rel, rel[len("tests/"):] if rel.startswith("tests/") else None):
        if candidate is None:
            continue
        for prefix, rank in LAYERS:
            if candidate == prefix or candidate.startswith(prefix + "/"):
                if best is None or len(prefix) > len(best[0]):
                    best = (prefix, rank)
        if best:
            break
    if best and isinstance(best[1], str):
        best = (best[1], dict(LAYERS)[best[1]])
    return best


def allowed(user, used):
    if user[0] == used[0] or used[1] < user[1]:
        return True
    return (user[0], used[0]) in ALLOWED


def skipped(rel_dir):
    parts = rel_dir.split(os.sep)
    if parts[0].startswith(".") and parts[0] != "." or parts[0].startswith("build"):
        return True
    return any(rel_dir == d or rel_dir.startswith(d + os.sep) for d in SKIP_DIRS)


def check(root):
    headers = {}  # basename -> [(relative path, owner)]
    sources = []
    problems = []
    unranked = set()
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.normpath(os.path.relpath(dirpath, root))
        if rel_dir != "." and skipped(rel_dir):
            dirnames[:] = []
            continue
        dirnames.sort()
        for name in sorted(filenames):
            if not name.endswith(SOURCE_SUFFIXES) and name != "CMakeLists.txt":
                continue
            rel = os.path.normpath(os.path.join(rel_dir, name))
            owner = folder_of(rel)
            if owner is None:
                # A CMake file that only lists the folders below it belongs to no layer.
                if name == "CMakeLists.txt":
                    text = open(os.path.join(root, rel), encoding="utf-8", errors="replace").read()
                    if not TARGET_RE.search(text):
                        continue
                unranked.add(rel_dir)
                continue
            if name.endswith((".h", ".hpp")):
                headers.setdefault(name, []).append((rel, owner))
            sources.append((rel, owner))
    for folder in sorted(unranked):
        problems.append(f"{folder}: a source or test folder with no rank in the layers")

    targets = {}  # CMake target -> folder owner
    for rel, owner in sources:
        if os.path.basename(rel) != "CMakeLists.txt":
            continue
        text = open(os.path.join(root, rel), encoding="utf-8").read()
        for m in re.finditer(r"(?:brovista_library|add_library)\(\s*([A-Za-z0-9_]+)", text):
            targets[m.group(1)] = owner

    for rel, owner in sources:
        text = open(os.path.join(root, rel), encoding="utf-8", errors="replace").read()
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
        for m in INCLUDE_RE.finditer(text):
            angled, inc = m.group(1) == "<", m.group(2)
            cands = headers.get(os.path.basename(inc), [])
            if angled and "/" in inc:
                # <sys/file.h> is the system's, not platform/win32/kernel/file.h.
                cands = [c for c in cands if c[0].endswith("/" + inc)]
            cands = [c[1] for c in cands]
            local = os.path.normpath(os.path.join(os.path.dirname(rel), inc))
            if not angled and os.path.exists(os.path.join(root, local)):
                cands = [folder_of(local)] if folder_of(local) else []
            for dep in cands:
                if not allowed(owner, dep):
                    problems.append(f"{rel}: includes {inc} ({dep[0]}) from {owner[0]}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    args = parser.parse_args()
    problems = check(args.root)
    for p in problems:
        print(p)
    if problems:
        print(f"layer check: {len(problems)} dependencies run against the layers", file=sys.stderr)
        return 1
    print("layer check: every dependency runs down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
