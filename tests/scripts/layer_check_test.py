#!/usr/bin/env python3
"""The layer check on a copy of the tree's sources: it passes on the tree as it is, and fails on an
include that runs up the layers (quoted or angled) and on a source folder with no rank."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "scripts", "layer-check.py")
SUFFIXES = (".h", ".hpp", ".cpp", ".c")
SKIP = {".git", "bench", "fuzz", "resources", "scripts", "cmake"}


def copy_sources(to):
    # What the check reads: the C and C++ files and the CMake files.
    for dirpath, dirnames, filenames in os.walk(ROOT):
        rel = os.path.relpath(dirpath, ROOT)
        top = rel.split(os.sep)[0]
        if top in SKIP or top.startswith("build") or (top.startswith(".") and top != "."):
            dirnames[:] = []
            continue
        for name in filenames:
            if name.endswith(SUFFIXES) or name == "CMakeLists.txt":
                os.makedirs(os.path.join(to, rel), exist_ok=True)
                shutil.copy2(os.path.join(dirpath, name), os.path.join(to, rel, name))


def run(root):
    result = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
    return result.returncode, result.stdout


class LayerCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.tree = cls.scratch.name
        copy_sources(cls.tree)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def planted(self, rel, text):
        """Runs the check with text appended to the file (made when missing), then takes it away."""
        path = os.path.join(self.tree, rel)
        before = None
        if os.path.exists(path):
            with open(path) as f:
                before = f.read()
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "a") as f:
            f.write(text)
        try:
            return run(self.tree)
        finally:
            if before is None:
                os.remove(path)
                if not os.listdir(os.path.dirname(path)):
                    os.rmdir(os.path.dirname(path))
            else:
                with open(path, "w") as f:
                    f.write(before)

    def test_the_tree_passes(self):
        code, out = run(self.tree)
        self.assertEqual(code, 0, out)

    def test_an_upward_include_fails(self):
        code, out = self.planted("core/Core.cpp", '\n#include "TMainForm.h"\n')
        self.assertEqual(code, 1)
        self.assertIn("core/Core.cpp: includes TMainForm.h (app) from core", out)

    def test_an_angled_include_of_a_project_header_fails(self):
        code, out = self.planted("picture/Picture.cpp", "\n#include <PictureView.h>\n")
        self.assertEqual(code, 1)
        self.assertIn("picture/Picture.cpp: includes PictureView.h (view) from picture", out)

    def test_a_system_header_of_a_projects_name_is_no_project_include(self):
        # platform/win32/kernel has a file.h of its own.
        code, out = self.planted("platform/win32/raster/Blend.cpp", "\n#include <sys/file.h>\n")
        self.assertEqual(code, 0, out)

    def test_a_folder_without_a_rank_fails(self):
        code, out = self.planted("gallery/Gallery.cpp", "int Gallery() { return 0; }\n")
        self.assertEqual(code, 1)
        self.assertIn("gallery: a source or test folder with no rank in the layers", out)

    def test_a_test_folder_without_a_rank_fails(self):
        code, out = self.planted("tests/gallery/GalleryTest.cpp", "int GalleryTest() { return 0; }\n")
        self.assertEqual(code, 1)
        self.assertIn("tests/gallery: a source or test folder with no rank in the layers", out)


if __name__ == "__main__":
    unittest.main()
