#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Tests of spdx_headers.py on small files of each kind: where the line goes,
in which comment syntax, that a second run changes nothing and that the
check names exactly the files without it."""
import contextlib
import io
import os
import stat
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import spdx_headers  # noqa: E402

L = "SPDX-License-Identifier: BSD-3-Clause"

# (file name, before, after)
CASES = [
    ("a.c", "#include <stdio.h>\n", f"/* {L} */\n#include <stdio.h>\n"),
    ("frame.h", "/** @file\n * Frames.\n */\n", f"/* {L} */\n/** @file\n * Frames.\n */\n"),
    ("k.cpp", "#include \"k.h\"\n", f"// {L}\n#include \"k.h\"\n"),
    ("CMakeLists.txt", "project(x)\n", f"# {L}\nproject(x)\n"),
    ("cfg.cmake.in", "@PACKAGE_INIT@\n", f"# {L}\n@PACKAGE_INIT@\n"),
    ("Makefile", "all:\n", f"# {L}\nall:\n"),
    ("s.sh", "#!/usr/bin/env bash\nset -e\n", f"#!/usr/bin/env bash\n# {L}\nset -e\n"),
    # The coding line must stay on line 1 or 2.
    ("p.py", "#!/usr/bin/env python3\n# -*- coding: utf-8 -*-\nx = 1\n",
     f"#!/usr/bin/env python3\n# -*- coding: utf-8 -*-\n# {L}\nx = 1\n"),
    ("q.py", "# coding: utf-8\nx = 1\n", f"# coding: utf-8\n# {L}\nx = 1\n"),
    # A script told by its shebang alone, whose only line has no newline.
    ("run", "#!/bin/sh", f"#!/bin/sh\n# {L}\n"),
    ("empty.h", "", f"/* {L} */\n"),
    ("dos.c", "int x;\r\nint y;\r\n", f"/* {L} */\r\nint x;\r\nint y;\r\n"),
    # Already there (after a description too): untouched.
    ("has.cpp", f"// Kernels.\n// {L}\nint x;\n", f"// Kernels.\n// {L}\nint x;\n"),
]


def run(*args):
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        code = spdx_headers.main(list(args))
    return code, out.getvalue() + err.getvalue()


class SpdxHeaders(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.paths = {}
        for name, before, _ in CASES:
            path = os.path.join(self.dir.name, name)
            with open(path, "w", newline="") as f:
                f.write(before)
            self.paths[name] = path

    def tearDown(self):
        self.dir.cleanup()

    def read(self, name):
        with open(self.paths[name], newline="") as f:
            return f.read()

    def test_line_in_each_syntax_and_place_then_nothing_more(self):
        os.chmod(self.paths["s.sh"], 0o755)
        self.assertEqual(run(*self.paths.values())[0], 0)
        for name, _, after in CASES:
            with self.subTest(name=name):
                self.assertEqual(self.read(name), after)
        self.assertTrue(os.stat(self.paths["s.sh"]).st_mode & stat.S_IXUSR, "the script keeps its mode")
        code, out = run(*self.paths.values())
        self.assertEqual(code, 0)
        self.assertIn("0 file(s) changed", out)
        for name, _, after in CASES:
            self.assertEqual(self.read(name), after, name)

    def test_check_names_exactly_the_files_without_it_and_changes_none(self):
        code, out = run("--check", *self.paths.values())
        self.assertEqual(code, 1)
        lacking = {name for name, before, _ in CASES if L not in before}
        for name, before, _ in CASES:
            self.assertEqual(self.paths[name] in out, name in lacking, name)
            self.assertEqual(self.read(name), before, name)
        run(*self.paths.values())
        self.assertEqual(run("--check", *self.paths.values())[0], 0)

    def test_other_files_are_left_alone(self):
        for name, text in [("notes.md", "# Notes\n"), ("seed", "\x00\x01binary"), ("lib.pc.in", "Name: x\n")]:
            path = os.path.join(self.dir.name, name)
            with open(path, "w") as f:
                f.write(text)
            self.assertEqual(run("--check", path)[0], 0, name)
            run(path)
            with open(path) as f:
                self.assertEqual(f.read(), text, name)


if __name__ == "__main__":
    unittest.main()
