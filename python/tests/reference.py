# SPDX-License-Identifier: BSD-3-Clause
"""The C library called directly through ctypes, on tightly packed planes laid
out from frame.h's geometry: what the module's results are compared with."""

import ctypes
import os

import numpy as np

import wqcsc


def _library_path():
    path = os.environ.get("WQCSC_LIBRARY")
    if path:
        return path
    # The copy the extension module loaded.
    with open("/proc/self/maps") as maps:
        for line in maps:
            if line.rstrip().endswith("/libwqcore_csc.so"):
                return line.split()[-1]
    raise RuntimeError("libwqcore_csc.so is not loaded")


class Frame(ctypes.Structure):
    _fields_ = [("format", ctypes.c_int32), ("width", ctypes.c_int32), ("height", ctypes.c_int32),
                ("plane", ctypes.c_void_p * 3), ("stride", ctypes.c_ssize_t * 3)]


class Options(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("threads", ctypes.c_int32), ("pool", ctypes.c_void_p),
                ("matrix", ctypes.c_int32), ("range", ctypes.c_int32), ("chroma", ctypes.c_int32),
                ("reserved", ctypes.c_int32), ("upsampling", ctypes.c_int32)]


wqcsc  # imported first so that /proc/self/maps has the library
LIB = ctypes.CDLL(_library_path())
LIB.wqcsc_convert.argtypes = [ctypes.POINTER(Frame), ctypes.POINTER(Frame), ctypes.POINTER(Options)]
LIB.wqcsc_convert.restype = ctypes.c_int32


def _half(n):
    return (n + 1) // 2


# name: (enum, planes as (rows, row bytes) of a w x h frame), from frame.h.
GEOMETRY = {
    "rgba": (1, lambda w, h: [(h, 4 * w)]),
    "bgra": (2, lambda w, h: [(h, 4 * w)]),
    "argb": (3, lambda w, h: [(h, 4 * w)]),
    "abgr": (4, lambda w, h: [(h, 4 * w)]),
    "rgb24": (5, lambda w, h: [(h, 3 * w)]),
    "bgr24": (6, lambda w, h: [(h, 3 * w)]),
    "nv12": (7, lambda w, h: [(h, w), (_half(h), 2 * _half(w))]),
    "nv21": (8, lambda w, h: [(h, w), (_half(h), 2 * _half(w))]),
    "yuv420p": (9, lambda w, h: [(h, w), (_half(h), _half(w)), (_half(h), _half(w))]),
    "yuyv422": (10, lambda w, h: [(h, 4 * _half(w))]),
    "uyvy422": (11, lambda w, h: [(h, 4 * _half(w))]),
    "yvyu422": (12, lambda w, h: [(h, 4 * _half(w))]),
    "yuv422p": (13, lambda w, h: [(h, w), (h, _half(w)), (h, _half(w))]),
    "nv16": (14, lambda w, h: [(h, w), (h, 2 * _half(w))]),
    "yuv444p": (15, lambda w, h: [(h, w), (h, w), (h, w)]),
    "nv24": (16, lambda w, h: [(h, w), (h, 2 * w)]),
    "gray": (17, lambda w, h: [(h, w)]),
}


def tight_planes(name, w, h):
    return [np.zeros((rows, row), np.uint8) for rows, row in GEOMETRY[name][1](w, h)]


def convert(src_planes, src_name, dst_name, w, h, matrix=0, range_=0, chroma=0, threads=1, upsampling=0):
    """Converts tight (rows, row bytes) planes; returns the destination's."""
    dst_planes = tight_planes(dst_name, w, h)

    def frame(name, planes):
        f = Frame(GEOMETRY[name][0], w, h)
        for i, p in enumerate(planes):
            assert p.flags.c_contiguous
            f.plane[i] = p.ctypes.data
            f.stride[i] = p.shape[1]
        return f

    src = [np.ascontiguousarray(p) for p in src_planes]
    opts = Options(ctypes.sizeof(Options), threads, None, matrix, range_, chroma, 0, upsampling)
    rc = LIB.wqcsc_convert(frame(src_name, src), frame(dst_name, dst_planes), opts)
    assert rc == 0, f"the library refused {src_name} to {dst_name} at {w}x{h}: {rc}"
    return dst_planes
