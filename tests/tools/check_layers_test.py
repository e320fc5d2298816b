#!/usr/bin/env python3
"""The layer check: it passes on the checkout and names the file and include of a planted include that the
graph of tiers does not allow."""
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

    def test_playback_and_online_never_include_each_other(self):
        write(os.path.join(self.root, "src", "scene", "Scene2D.h"), '#pragma once\n')
        write(os.path.join(self.root, "src", "net", "Banner.cpp"), '#include "net/ApiClient.h"\n#include "scene/Scene2D.h"\n')
        result = run(self.root)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn('src/net/Banner.cpp:2: includes "scene/Scene2D.h", and online (net) does not use playback (scene)',
                      result.stderr)

    def test_includes_across_and_inside_tiers(self):
        # (folder, included folder, allowed): tiers use only the tiers they name; inside a tier a folder
        # includes the folders at or below its own layer.
        cases = [
            ("net", "scene", False),
            ("scene", "net", False),
            ("config", "engine", False),
            ("util", "net", False),
            ("storage", "animation", False),
            ("net", "storage", True),
            ("scene", "storage", True),
            ("ui", "net", True),
            ("ui", "content", True),
            ("app", "platform", True),
            ("audio", "scene", False),
            ("scene", "audio", True),
            ("config", "net", False),
            ("net", "config", True),
            ("ui", "progress", False),
            ("progress", "ui", True),
        ]
        for folder, target, allowed in cases:
            with self.subTest(folder=folder, target=target):
                root = tempfile.mkdtemp()
                try:
                    shutil.copytree(os.path.join(self.root, "tools"), os.path.join(root, "tools"))
                    write(os.path.join(root, "src", target, "Lower.h"), '#pragma once\n')
                    write(os.path.join(root, "src", folder, "Upper.cpp"), f'#include "{target}/Lower.h"\n')
                    result = run(root)
                    self.assertEqual(result.returncode == 0, allowed, result.stderr)
                    if not allowed:
                        self.assertIn(f'src/{folder}/Upper.cpp:1: includes "{target}/Lower.h"', result.stderr)
                finally:
                    shutil.rmtree(root)

    def test_a_tier_may_use_only_tiers_named_before_it(self):
        with open(os.path.join(self.root, "tools", "layers.txt"), "w", encoding="utf-8") as f:
            f.write("tier low: high\nutil\ntier high: low\nnet\n")
        result = run(self.root)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("layers.txt:1: tier low uses high", result.stderr)

    def test_a_folder_the_table_does_not_place_fails(self):
        write(os.path.join(self.root, "src", "misc", "Thing.h"), '#pragma once\n')
        result = run(self.root)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("src/misc/", result.stderr)


if __name__ == "__main__":
    unittest.main()
