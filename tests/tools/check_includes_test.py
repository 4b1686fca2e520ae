#!/usr/bin/env python3
"""The include-order check over small trees written for each case.

Usage: check_includes_test.py TOOL   (TOOL: tools/check-includes)
"""
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = None

# Each case: a tree (path below src/ -> text), whether the tool passes it, and the lines it
# must report (each line a list of fragments that must all stand in one output line).
CASES = [
    ("same folder, by its path and beside it",
     {"graphics/a.h": "", "graphics/b.cpp": '#include "graphics/a.h"\n#include "a.h"\n'},
     True, []),
    ("downward, several layers",
     {"platform/p.h": "", "memory/m.h": '#include "platform/p.h"\n',
      "shell/s.cpp": '#include "platform/p.h"\n#include "memory/m.h"\n'},
     True, []),
    ("upward",
     {"trainer/t.h": "", "memory/m.cpp": '#include "memory/m.h"\n#include "trainer/t.h"\n',
      "memory/m.h": ""},
     False, [["memory/m.cpp:2:", "memory", "trainer/t.h", "trainer"]]),
    ("upward by a relative path",
     {"shell/s.h": "", "input/sub/x.cpp": '\n\n #  include "../../shell/s.h"\n'},
     False, [["input/sub/x.cpp:3:", "input", "shell"]]),
    ("angle-bracket includes are the system's",
     {"trainer/t.h": "", "platform/p.cpp": "#include <trainer/t.h>\n#include <vector>\n"},
     True, []),
    ("a file in a folder not in the order",
     {"platform/p.h": "", "extras/e.cpp": '#include "platform/p.h"\n'},
     False, [["extras/e.cpp:1:", "extras", "not in the layer order"]]),
    ("an include of a folder not in the order",
     {"shell/s.cpp": '#include "extras/e.h"\n'},
     False, [["shell/s.cpp:1:", "shell", "extras", "not in the layer order"]]),
    ("files at the top count as the highest layer",
     {"main.h": "", "trainer/t.h": "", "main.cpp": '#include "trainer/t.h"\n',
      "trainer/t.cpp": '#include "main.h"\n', "dialogs/d.cpp": '#include "main.h"\n'},
     False, [["dialogs/d.cpp:1:", "dialogs", "main.h", "trainer"]]),
    ("a generated header outside the tree is not part of the graph",
     {"platform/p.cpp": '#include "usage.h"\n'},
     True, []),
    ("the transport mathematics includes nothing of the program, everything may include it",
     {"transport/t.h": "", "platform/p.h": "", "trainer/r.cpp": '#include "transport/t.h"\n',
      "platform/q.cpp": '#include "transport/t.h"\n',
      "transport/t.cpp": '#include "transport/t.h"\n#include "platform/p.h"\n'},
     False, [["transport/t.cpp:2:", "transport", "platform/p.h", "platform"]]),
    ("the transport mathematics includes only the standard library's headers",
     {"transport/t.cpp": "#include <vector>\n#include <cstdint>\n#include <SDL2/SDL.h>\n#include <png.h>\n",
      "platform/p.cpp": "#include <SDL2/SDL.h>\n"},
     False, [["transport/t.cpp:3:", "SDL2/SDL.h", "standard library"],
             ["transport/t.cpp:4:", "png.h", "standard library"]]),
    ("every offence is reported, not only the first",
     {"graphics/g.h": "", "shell/s.h": "",
      "services/a.cpp": '#include "graphics/g.h"\n#include "shell/s.h"\n'},
     False, [["services/a.cpp:1:", "graphics"], ["services/a.cpp:2:", "shell"]]),
]


class CheckIncludesTest(unittest.TestCase):
    def run_tool(self, tree):
        with tempfile.TemporaryDirectory(prefix="oporplan-includes-") as d:
            root = os.path.join(d, "src")
            for rel, text in tree.items():
                path = os.path.join(root, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
            return subprocess.run([sys.executable, TOOL, root], capture_output=True, text=True,
                                  cwd=d, check=False)

    def test_cases(self):
        for name, tree, passes, reports in CASES:
            with self.subTest(name):
                r = self.run_tool(tree)
                self.assertEqual(r.returncode, 0 if passes else 1, r.stdout + r.stderr)
                lines = r.stdout.splitlines()
                if passes:
                    self.assertEqual(len(lines), 1, r.stdout)
                    continue
                self.assertEqual(len(lines), len(reports), r.stdout)
                for line, fragments in zip(lines, reports):
                    for fragment in fragments:
                        self.assertIn(fragment, line)

    def test_a_missing_tree_is_a_usage_error(self):
        r = subprocess.run([sys.executable, TOOL, "/nonexistent/src"], capture_output=True,
                           text=True, check=False)
        self.assertEqual(r.returncode, 2)
        self.assertIn("not a directory", r.stderr)


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
