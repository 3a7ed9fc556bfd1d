# SPDX-License-Identifier: BSD-3-Clause
"""The table of pixel formats: one row per format, its planes and its array layouts.

A plane's row is `per_unit` elements for each of `unit` (the width `w`, the
chroma width `cw = ceil(w/2)`, or `w2`, the width rounded up to pixel pairs)
pixels; it has `rows` rows (`h`, or `ch =
ceil(h/2)`). Its numpy shape as OpenCV and numpy users hold it is `(rows,
units)` when `per_unit` is 1, else `(rows, units, per_unit)`.
"""

from dataclasses import dataclass
from typing import Tuple

import numpy as np


@dataclass(frozen=True)
class Plane:
    unit: str  # "w" or "cw": what a row's pixel count is
    per_unit: int  # elements (of the format's dtype) per unit
    rows: str  # "h" or "ch"


@dataclass(frozen=True, eq=False)  # one object per format: hashed by identity, cheaply
class Format:
    name: str
    enum: int  # enum wqcsc_format
    dtype: np.dtype
    planes: Tuple[Plane, ...]
    description: str


def units(what: str, n: int) -> int:
    """w or h as they are; cw or ch: ceil(n/2); w2: n rounded up to even (pixel pairs)."""
    if what in ("w", "h"):
        return n
    if what == "w2":
        return 2 * ((n + 1) // 2)
    return (n + 1) // 2


def plane_rows(p: Plane, h: int) -> int:
    return units(p.rows, h)


def plane_row_elements(p: Plane, w: int) -> int:
    return units(p.unit, w) * p.per_unit


def plane_shape(p: Plane, w: int, h: int) -> Tuple[int, ...]:
    r, n = plane_rows(p, h), units(p.unit, w)
    return (r, n) if p.per_unit == 1 else (r, n, p.per_unit)


_u8 = np.dtype(np.uint8)
_packed4 = (Plane("w", 4, "h"),)
_packed3 = (Plane("w", 3, "h"),)
_y = Plane("w", 1, "h")

# The names are the command-line tool's (FFmpeg's pix_fmt names); ALIASES
# maps other common names to them. The enums are frame.h's.
TABLE = (
    Format("rgba", 1, _u8, _packed4, "R G B A, (h, w, 4)"),
    Format("bgra", 2, _u8, _packed4, "B G R A, (h, w, 4)"),
    Format("argb", 3, _u8, _packed4, "A R G B, (h, w, 4)"),
    Format("abgr", 4, _u8, _packed4, "A B G R, (h, w, 4)"),
    Format("rgb24", 5, _u8, _packed3, "R G B, (h, w, 3)"),
    Format("bgr24", 6, _u8, _packed3, "B G R, (h, w, 3): OpenCV's images"),
    Format("nv12", 7, _u8, (_y, Plane("cw", 2, "ch")), "4:2:0, Y plane, Cb Cr pairs"),
    Format("nv21", 8, _u8, (_y, Plane("cw", 2, "ch")), "4:2:0, Y plane, Cr Cb pairs"),
    Format("yuv420p", 9, _u8, (_y, Plane("cw", 1, "ch"), Plane("cw", 1, "ch")), "4:2:0, Y, Cb and Cr planes (I420)"),
    Format("yuyv422", 10, _u8, (Plane("w2", 2, "h"),), "4:2:2 packed Y0 Cb Y1 Cr, (h, w, 2)"),
    Format("uyvy422", 11, _u8, (Plane("w2", 2, "h"),), "4:2:2 packed Cb Y0 Cr Y1, (h, w, 2)"),
    Format("yvyu422", 12, _u8, (Plane("w2", 2, "h"),), "4:2:2 packed Y0 Cr Y1 Cb, (h, w, 2)"),
    Format("yuv422p", 13, _u8, (_y, Plane("cw", 1, "h"), Plane("cw", 1, "h")), "4:2:2, Y, Cb and Cr planes"),
    Format("nv16", 14, _u8, (_y, Plane("cw", 2, "h")), "4:2:2, Y plane, Cb Cr pairs"),
    Format("yuv444p", 15, _u8, (_y, _y, _y), "4:4:4, Y, Cb and Cr planes"),
    Format("nv24", 16, _u8, (_y, Plane("w", 2, "h")), "4:4:4, Y plane, Cb Cr pairs"),
    Format("gray", 17, _u8, (_y,), "Y only, (h, w)"),
)

ALIASES = {"i420": "yuv420p", "yuv": "yuv420p", "i422": "yuv422p", "i444": "yuv444p", "gray8": "gray",
           "yuyv": "yuyv422", "yuy2": "yuyv422", "uyvy": "uyvy422", "yvyu": "yvyu422"}

BY_NAME = {f.name: f for f in TABLE}

