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
     {"main.h": "", "trainer/u.h": "", "main.cpp": '#include "trainer/u.h"\n',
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
    ("the transport mathematics includes nothing of the toolkit either",
     {"services/s.h": "", "shell/i.h": "",
      "transport/plan.h": '#include "services/s.h"\n',
      "transport/plan.cpp": '#include "plan.h"\n#include "../shell/i.h"\n'},
     False, [["transport/plan.cpp:2:", "transport", "shell", "above"],
             ["transport/plan.h:1:", "transport", "services/s.h", "above"]]),
    ("the transport mathematics includes only the standard library's headers",
     {"transport/t.cpp": "#include <vector>\n#include <cstdint>\n#include <SDL2/SDL.h>\n#include <png.h>\n",
      "platform/p.cpp": "#include <SDL2/SDL.h>\n"},
     False, [["transport/t.cpp:3:", "SDL2/SDL.h", "standard library"],
             ["transport/t.cpp:4:", "png.h", "standard library"]]),
    ("every offence is reported, not only the first",
     {"graphics/g.h": "", "shell/s.h": "",
      "services/a.cpp": '#include "graphics/g.h"\n#include "shell/s.h"\n'},
     False, [["services/a.cpp:1:", "graphics"], ["services/a.cpp:2:", "shell"]]),
    # Circles of units: a header with its source file is one unit.
    ("two units including each other's headers from their sources",
     {"shell/a.h": "", "shell/a.cpp": '#include "shell/a.h"\n#include "shell/b.h"\n',
      "shell/b.h": "", "shell/b.cpp": '#include "b.h"\n#include "a.h"\n'},
     False, [["shell/a.cpp:2:", "unit circle", "shell/a -> shell/b -> shell/a",
              "shell/b.cpp:2"]]),
    ("a circle through a third unit and a header without a source",
     {"input/a.h": '#include "input/b.h"\n', "input/a.cpp": '#include "input/a.h"\n',
      "input/b.h": "", "input/b.cpp": '#include "input/c.h"\n',
      "input/c.h": '#include "input/a.h"\n'},
     False, [["input/a.h:1:", "input/a -> input/b -> input/c -> input/a",
              "input/b.cpp:1", "input/c.h:1"]]),
    ("across folders, down the order and back by the same names",
     {"platform/p.h": "", "platform/p.cpp": '#include "memory/m.h"\n',
      "memory/m.h": "", "memory/m.cpp": '#include "platform/p.h"\n'},
     False, [["platform/p.cpp:1:", "memory"],
             ["unit circle", "memory/m -> platform/p -> memory/m"]]),
    ("a unit's other members are named with the shortest circle",
     {"dialogs/a.h": "", "dialogs/a.cpp": '#include "b.h"\n',
      "dialogs/b.h": "", "dialogs/b.cpp": '#include "a.h"\n#include "c.h"\n',
      "dialogs/c.h": "", "dialogs/c.cpp": '#include "a.h"\n'},
     False, [["dialogs/a -> dialogs/b -> dialogs/a", "also in it: dialogs/c"]]),
    ("each circle is reported once",
     {"graphics/a.h": '#include "b.h"\n', "graphics/b.h": '#include "a.h"\n',
      "shell/c.h": '#include "d.h"\n', "shell/d.h": '#include "c.h"\n'},
     False, [["graphics/a -> graphics/b -> graphics/a"], ["shell/c -> shell/d -> shell/c"]]),
    ("a chain that never comes back is no circle",
     {"shell/a.h": '#include "b.h"\n', "shell/a.cpp": '#include "c.h"\n',
      "shell/b.h": '#include "c.h"\n', "shell/c.h": "", "shell/c.cpp": '#include "c.h"\n'},
     True, []),
    ("the layers' parts, the session and the machine aggregate states by design",
     {"shell/shellpart.h": '#include "shell/a.h"\n#include "shell/b.h"\n',
      "shell/a.h": "", "shell/a.cpp": '#include "shell/shellpart.h"\n',
      "shell/b.h": "", "shell/b.cpp": '#include "shell/shellpart.h"\n',
      "trainer/session.h": '#include "trainer/t.h"\n#include "shell/shellpart.h"\n',
      "trainer/session.cpp": '#include "trainer/session.h"\n',
      "trainer/t.h": "", "trainer/t.cpp": '#include "trainer/session.h"\n',
      "platform/machine.h": '#include "platform/k.h"\n',
      "platform/k.h": "", "platform/k.cpp": '#include "platform/machine.h"\n'},
     True, []),
    ("an aggregate's name elsewhere is an ordinary unit",
     {"shell/session.h": '#include "shell/a.h"\n', "shell/a.h": "",
      "shell/a.cpp": '#include "shell/session.h"\n'},
     False, [["unit circle", "shell/a -> shell/session -> shell/a"]]),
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
