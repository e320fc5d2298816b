#!/usr/bin/env python3
"""The layer check: it passes on the checkout and names the file and include of a planted upward include."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.environ.get("PLAYER_SOURCE_DIR") or os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "tools", "check-layers")


def run(root):
    return subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


class CheckLayers(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        os.makedirs(os.path.join(self.root, "tools"))
        shutil.copy(os.path.join(ROOT, "tools", "layers.txt"), os.path.join(self.root, "tools", "layers.txt"))
        write(os.path.join(self.root, "src", "util", "Numbers.h"), '#pragma once\n#include <string>\n')
        write(os.path.join(self.root, "src", "net", "ApiClient.h"), '#pragma once\n#include "util/Numbers.h"\n')

    def tearDown(self):
        shutil.rmtree(self.root)

    def test_the_checkout_keeps_its_layers(self):
        result = run(ROOT)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_downward_and_same_folder_includes_pass(self):
        write(os.path.join(self.root, "src", "net", "ApiClient.cpp"),
              '#include "net/ApiClient.h"\n#include "Local.h"\n#include <vector>\n')
        result = run(self.root)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_an_upward_include_fails_naming_file_line_and_include(self):
        write(os.path.join(self.root, "src", "util", "Numbers.cpp"),
              '#include "util/Numbers.h"\n\n#include "net/ApiClient.h"\n')
        result = run(self.root)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn('src/util/Numbers.cpp:3: includes "net/ApiClient.h"', result.stderr)

    def test_a_folder_the_table_does_not_place_fails(self):
        write(os.path.join(self.root, "src", "misc", "Thing.h"), '#pragma once\n')
        result = run(self.root)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("src/misc/", result.stderr)


if __name__ == "__main__":
    unittest.main()
