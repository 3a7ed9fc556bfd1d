# SPDX-License-Identifier: BSD-3-Clause
"""What the module says about itself: the loaded library's version, kernels
and formats, and stubs for every public name."""

import ast
import ctypes
import os

import reference
import wqcsc

BASE = ("rgba", "bgra", "argb", "abgr", "rgb24", "bgr24", "nv12", "nv21", "yuv420p")


def test_version_and_kernels_are_the_loaded_library_s():
    for name in ("wqcsc_version", "wqcsc_kernels"):
        getattr(reference.LIB, name).restype = ctypes.c_char_p
    assert wqcsc.version() == reference.LIB.wqcsc_version().decode()
    assert wqcsc.kernels() == reference.LIB.wqcsc_kernels().decode()


def test_formats_are_the_table_s_that_the_library_converts():
    offered = wqcsc.formats()
    assert offered[:len(BASE)] == BASE
    assert set(offered) <= set(reference.GEOMETRY)
    # Every table row not offered is one the library refuses as unknown.
    for name in set(reference.GEOMETRY) - set(offered):
        rows = reference.tight_planes(name, 2, 2)
        src = reference.tight_planes("rgba", 2, 2)
        f = reference.Frame(reference.GEOMETRY[name][0], 2, 2)
        for i, p in enumerate(rows):
            f.plane[i], f.stride[i] = p.ctypes.data, p.shape[1]
        g = reference.Frame(1, 2, 2)
        g.plane[0], g.stride[0] = src[0].ctypes.data, 8
        assert reference.LIB.wqcsc_convert(g, f, None) == wqcsc._wqcsc.E_FORMAT, name


def test_stubs_name_every_public_name():
    with open(os.path.join(os.path.dirname(wqcsc.__file__), "__init__.pyi")) as f:
        tree = ast.parse(f.read())
    stubbed = {n.name for n in tree.body if isinstance(n, (ast.FunctionDef, ast.ClassDef))}
    stubbed |= {t.id for n in tree.body if isinstance(n, ast.AnnAssign) for t in [n.target]}
    assert set(wqcsc.__all__) <= stubbed
    for name in wqcsc.__all__:
        obj = getattr(wqcsc, name)
        if callable(obj):
            assert obj.__doc__, f"{name} has no docstring"
