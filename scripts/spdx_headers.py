#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Gives every source and script file the licence's SPDX line, or checks
that each has it.

    scripts/spdx_headers.py [FILE...]          add the line where it is missing
    scripts/spdx_headers.py --check [FILE...]  name the files without it; exit 1 if any

Without FILE: every file git tracks that is C, C++, a header, CMake, shell,
Python or a Makefile (told by its name, or by a shebang naming sh, bash or
python). The line is the file's first comment line, in its own comment
syntax: the first line, or the line after a shebang (and after a Python
coding line, which must stay on line 1 or 2). A file with an SPDX line among
its first lines is left as it is, so running the script again changes
nothing.
"""
import argparse
import os
import re
import subprocess
import sys

LICENSE = "BSD-3-Clause"
TAG = "SPDX-License-Identifier:"
LINE = f"{TAG} {LICENSE}"
# Where an existing line is looked for: shebang, coding line, the tag.
HEAD_LINES = 5
# Files in these directories are data, whatever their names.
DATA_DIRS = ("fuzz/corpus/", "tests/data/")

C_BLOCK = ("/* ", " */")
CPP_LINE = ("// ", "")
HASH = ("# ", "")
SUFFIXES = {
    ".c": C_BLOCK, ".h": C_BLOCK,
    ".cpp": CPP_LINE, ".cc": CPP_LINE, ".cxx": CPP_LINE, ".hpp": CPP_LINE, ".hh": CPP_LINE,
    ".cmake": HASH, ".sh": HASH, ".bash": HASH, ".py": HASH,
}
NAMES = {"CMakeLists.txt": HASH, "Makefile": HASH, "GNUmakefile": HASH}
SHEBANG = re.compile(rb"^#!.*\b(sh|bash|dash|python[0-9.]*)\b")
CODING = re.compile(rb"^[ \t\f]*#.*?coding[:=]")


def comment_style(path, head):
    """The (opening, closing) of a one-line comment for the file, or None
    when it is not a source or script file."""
    name = os.path.basename(path)
    if name in NAMES:
        return NAMES[name]
    if name.endswith(".cmake.in"):
        return HASH
    style = SUFFIXES.get(os.path.splitext(name)[1])
    if style is not None:
        return style
    if SHEBANG.match(head):
        return HASH
    return None


def has_line(data):
    return any(TAG.encode() in line for line in data.splitlines()[:HEAD_LINES])


def with_line(data, style):
    """data with the SPDX line as its first comment line."""
    newline = b"\r\n" if b"\r\n" in data.split(b"\n", 1)[0] + b"\n" else b"\n"
    lines = data.splitlines(keepends=True)
    at = 0
    if lines and lines[0].startswith(b"#!"):
        at = 1
        if len(lines) > 1 and CODING.match(lines[1]):
            at = 2
    elif lines and style is HASH and CODING.match(lines[0]):
        at = 1
    if at and not lines[at - 1].endswith(b"\n"):
        lines[at - 1] += newline
    text = (style[0] + LINE + style[1]).encode() + newline
    return b"".join(lines[:at]) + text + b"".join(lines[at:])


def tracked_files(root):
    try:
        out = subprocess.run(["git", "-C", root, "ls-files", "-z"], check=True, capture_output=True).stdout
    except (OSError, subprocess.CalledProcessError) as e:
        sys.exit(f"spdx_headers: cannot list the files git tracks ({e}); name the files instead")
    return [os.path.join(root, p) for p in out.decode().split("\0") if p and not p.startswith(DATA_DIRS)]


def main(argv=None):
    parser = argparse.ArgumentParser(description="Adds or checks the SPDX line of source and script files.")
    parser.add_argument("--check", action="store_true", help="change nothing; exit 1 if a file lacks the line")
    parser.add_argument("files", nargs="*", help="files to treat (default: every source and script git tracks)")
    args = parser.parse_args(argv)

    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    named = bool(args.files)
    paths = args.files if named else tracked_files(root)
    missing, added = [], 0
    for path in paths:
        if os.path.islink(path) or not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        style = comment_style(path, data[:128])
        if style is None:
            if named:
                print(f"spdx_headers: {path}: not a source or script file, left alone", file=sys.stderr)
            continue
        if has_line(data):
            continue
        shown = os.path.relpath(path, root) if not named else path
        if args.check:
            missing.append(shown)
            continue
        with open(path, "r+b") as f:  # in place: the file keeps its mode and links
            f.write(with_line(data, style))
        added += 1
        print(f"spdx_headers: added to {shown}")

    if args.check:
        if missing:
            print(f"spdx_headers: {len(missing)} file(s) without '{LINE}' "
                  "(scripts/spdx_headers.py adds it):", file=sys.stderr)
            for path in missing:
                print(f"  {path}", file=sys.stderr)
            return 1
        print(f"spdx_headers: every source and script file has '{LINE}'")
        return 0
    print(f"spdx_headers: {added} file(s) changed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
