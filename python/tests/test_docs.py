# SPDX-License-Identifier: BSD-3-Clause
"""The shapes table of docs/python.md is what the module makes and takes."""

import os
import re

import pytest

import wqcsc

DOC = os.path.join(os.path.dirname(__file__), "..", "..", "docs", "python.md")


def table_rows():
    with open(DOC) as f:
        text = f.read()
    table = text[text.index("| format (aliases) |"):].split("\n\n")[0].splitlines()[2:]
    for line in table:
        cells = [c.strip() for c in line.strip("|").split("|")]
        names = re.findall(r"`([a-z0-9]+)`", cells[0].split("(")[0])
        yield names, re.findall(r"`([^`]+)`", cells[1])[0], re.findall(r"`([^`]+)`", cells[2])[0]


@pytest.mark.parametrize("w,h", [(8, 6), (10, 7)])
def test_shapes_table(w, h):
    sizes = dict(w=w, h=h, cw=(w + 1) // 2, ch=(h + 1) // 2)
    documented = set()
    for names, one, planes in table_rows():
        for name in names:
            documented.add(name)
            if name not in wqcsc.formats():
                continue
            frame = wqcsc.empty(name, w, h)
            assert not isinstance(frame, tuple), f"{name} at {w}x{h} has one array"
            assert frame.shape == eval(one, {}, sizes), name
            assert tuple(p.shape for p in wqcsc.planes(frame, name)) == eval(planes, {}, sizes), name
    assert set(wqcsc.formats()) <= documented
