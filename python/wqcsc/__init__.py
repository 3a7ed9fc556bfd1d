# SPDX-License-Identifier: BSD-3-Clause
"""wqcsc: colour conversion of numpy arrays with libwqcore_csc.

    import wqcsc
    rgb = wqcsc.convert(nv12, "nv12", "rgb24", matrix="bt709", range="limited")

Arrays are taken as numpy and OpenCV users hold them: packed RGB as
``(h, w, 4)`` or ``(h, w, 3)``, grey as ``(h, w)``, YCbCr as one array in
OpenCV's and FFmpeg rawvideo's layout (4:2:0: ``(h + ceil(h/2), w)``, the
``(h * 3 // 2, w)`` of ``cv2.COLOR_YUV2RGB_NV12``) or as a tuple of plane
arrays. Row strides (negative ones too: ``img[::-1]`` is a bottom-up frame)
go to the library as they are, without a copy; pixels that are not
contiguous inside a row (``img[:, ::2]``) are refused with ValueError.
The GIL is released while converting.
"""

import functools
import math
from typing import NamedTuple, Optional, Tuple, Union

import numpy as np

from . import _wqcsc
from ._formats import ALIASES, BY_NAME, TABLE, Format, plane_row_elements, plane_rows, plane_shape

__all__ = ["convert", "empty", "planes", "formats", "version", "kernels", "Error",
           "MATRICES", "RANGES", "CHROMAS", "UPSAMPLINGS"]

MATRICES = {"bt601": 0, "bt709": 1, "bt2020": 2}
"""The matrix names (enum wqcsc_matrix)."""
RANGES = {"full": 0, "pc": 0, "limited": 1, "tv": 1}
"""The range names (enum wqcsc_range); pc and tv are FFmpeg's."""
CHROMAS = {"topleft": 0, "center": 1, "average": 1, "left": 2}
"""Where chroma samples sit (enum wqcsc_chroma): center (average) at a block's
centre as in JPEG, left between its two left pixels as in MPEG-2/H.264."""
UPSAMPLINGS = {"nearest": 0, "linear": 1}
"""YCbCr to RGB (enum wqcsc_upsampling): nearest repeats a block's chroma,
linear interpolates it between the samples at their sites."""

Frame = Union[np.ndarray, Tuple[np.ndarray, ...]]


class Error(ValueError):
    """A conversion the library refused; ``code`` is its WQCSC_E_* code and
    the message starts with wqcsc_strerror(code)."""

    def __init__(self, code: int, message: str):
        super().__init__(message)
        self.code = code


def version() -> str:
    """The loaded libwqcore_csc's version, "MAJOR.MINOR.PATCH"."""
    return _wqcsc.version()


def kernels() -> str:
    """The kernel set the loaded library converts with: "portable", "sse41", "avx2", "neon", ..."""
    return _wqcsc.kernels()


# --- geometry ------------------------------------------------------------

class _Geometry(NamedTuple):
    planes: Tuple[Tuple[int, int, Tuple[int, ...]], ...]  # per plane: rows, row elements, shape
    single_rows: Optional[int]  # rows of the one-array layout, None where the size has none
    stacked: bool  # one-array layout: each plane row is an array row (the stride passes through)


@functools.lru_cache(maxsize=512)
def _geometry(fmt: Format, w: int, h: int) -> _Geometry:
    planes = tuple((plane_rows(p, h), plane_row_elements(p, w), plane_shape(p, w, h)) for p in fmt.planes)
    stacked = all(e == w for _, e, _ in planes)
    single = None
    if len(planes) > 1 and _single_fits(fmt, w):
        single = sum(r * e for r, e, _ in planes) // w
    return _Geometry(planes, single, stacked)


def _single_fits(fmt: Format, w: int) -> bool:
    """Whether frames of width w have the one-array layout: every plane row
    is w, w/2 or 2w elements, so the planes fill whole rows of w (an empty
    width has no height to tell)."""
    if w == 0:
        return False
    for p in fmt.planes:
        e = plane_row_elements(p, w)
        if e != w and not (w % 2 == 0 and e in (w // 2, 2 * w)):
            return False
    return True


@functools.lru_cache(maxsize=512)
def _single_height(fmt: Format, w: int, rows: int) -> Optional[int]:
    """The height whose planes fill exactly `rows` rows of w, if there is one.
    The planes' elements are a*h + b*ceil(h/2): the height is within one of
    rows*w / (a + b/2)."""
    if not _single_fits(fmt, w):
        return None
    a = sum(plane_row_elements(p, w) for p in fmt.planes if p.rows == "h")
    b = sum(plane_row_elements(p, w) for p in fmt.planes if p.rows == "ch")
    guess = int(2 * rows * w // (2 * a + b))
    for h in (guess, guess + 1, guess - 1):
        if h >= 0 and a * h + b * ((h + 1) // 2) == rows * w:
            return h
    return None


# --- plane records -------------------------------------------------------

def _describe(role: str, fmt: Format, index: Optional[int] = None) -> str:
    if index is None or len(fmt.planes) == 1:
        return f"{role} ({fmt.name})"
    return f"{role} plane {index} ({fmt.name})"


def _check_dtype(a: np.ndarray, fmt: Format, role: str, index: Optional[int] = None) -> None:
    if a.dtype != fmt.dtype:
        got = a.dtype.name if a.dtype.name != fmt.dtype.name else f"{a.dtype.str} (the other byte order)"
        raise TypeError(f"{_describe(role, fmt, index)}: {fmt.name} arrays are {fmt.dtype.name}, not {got}")


def _check_row_contiguous(a: np.ndarray, fmt: Format, role: str, index: Optional[int] = None) -> None:
    """The elements of each row (everything but axis 0) must lie side by side."""
    if a.size == 0:
        return
    expected = a.itemsize
    for n, s in zip(reversed(a.shape[1:]), reversed(a.strides[1:])):
        if n != 1 and s != expected:
            raise ValueError(f"{_describe(role, fmt, index)}: the pixels are not contiguous inside a row "
                             f"(strides {a.strides}); only row strides pass through, so a view such as "
                             "img[:, ::2] needs numpy.ascontiguousarray() first")
        expected *= n


def _plane_record(a, fmt: Format, geometry: _Geometry, role: str, index: int):
    """(array, offset, stride, row bytes, rows) for the C call, after checking
    that array a holds plane `index` of the frame."""
    _check_dtype(a, fmt, role, index)
    rows, elems, shape = geometry.planes[index]
    if a.shape != shape and (a.ndim < 2 or a.shape[0] != rows or math.prod(a.shape[1:]) != elems):
        raise ValueError(f"{_describe(role, fmt, index)}: shape {a.shape}, but this frame's plane is {shape}")
    _check_row_contiguous(a, fmt, role, index)
    return (a, 0, a.strides[0], elems * a.itemsize, rows)


def _size_of_plane(a: np.ndarray, fmt: Format, role: str, index: Optional[int],
                   size: Optional[Tuple[int, int]]) -> Tuple[int, int]:
    """Width and height from a frame's first plane in its own shape. Pixel
    pairs (packed 4:2:2) are (h, w, 2) at even widths; the odd width w of a
    source (size) has them as (h, w + 1, 2)."""
    p = fmt.planes[0]
    _check_dtype(a, fmt, role, index)
    if p.per_unit == 1:
        if a.ndim != 2:
            raise ValueError(f"{_describe(role, fmt, index)}: shape {a.shape}; this plane is (h, w)")
        return a.shape[1], a.shape[0]
    if a.ndim != 3 or a.shape[2] != p.per_unit:
        raise ValueError(f"{_describe(role, fmt, index)}: shape {a.shape}; {fmt.name} is (h, w, {p.per_unit})")
    w = a.shape[1]
    if p.unit == "w2" and w % 2:
        raise ValueError(f"{_describe(role, fmt, index)}: {fmt.name} holds pixel pairs, so its arrays' width "
                         f"is even (shape {a.shape})")
    if p.unit == "w2" and size is not None and size[0] == w - 1 and size[1] == a.shape[0]:
        return size
    return w, a.shape[0]


def _records(frame, fmt: Format, role: str, size: Optional[Tuple[int, int]] = None):
    """The frame's width, height and plane records, from one array or a tuple
    (size: the source's, for a destination whose shape leaves the width open)."""
    if isinstance(frame, (tuple, list)):
        for i, a in enumerate(frame):
            if not isinstance(a, np.ndarray):
                raise TypeError(f"{_describe(role, fmt, i)}: a numpy.ndarray, not {type(a).__name__}")
        if len(frame) != len(fmt.planes):
            raise ValueError(f"{role} ({fmt.name}): {len(frame)} planes given, the format has "
                             f"{len(fmt.planes)}")
        first = frame[0]
        w, h = _size_of_plane(first, fmt, role, 0, size)
        g = _geometry(fmt, w, h)
        return w, h, tuple(_plane_record(a, fmt, g, role, i) for i, a in enumerate(frame))
    if not isinstance(frame, np.ndarray):
        raise TypeError(f"{role} ({fmt.name}): a numpy.ndarray or a tuple of them, not {type(frame).__name__}")
    if len(fmt.planes) == 1:
        w, h = _size_of_plane(frame, fmt, role, None, size)
        return w, h, (_plane_record(frame, fmt, _geometry(fmt, w, h), role, 0),)
    return _single_records(frame, fmt, role)


# --- one array for the whole frame ---------------------------------------

def _single_size(a: np.ndarray, fmt: Format, role: str) -> Tuple[int, int]:
    _check_dtype(a, fmt, role)
    if a.ndim != 2:
        raise ValueError(f"{role} ({fmt.name}): one {fmt.name} array is 2-D, {_layout_text(fmt)}, not shape "
                         f"{a.shape}; or pass a tuple of planes")
    rows, w = a.shape
    h = _single_height(fmt, w, rows)
    if h is None:
        raise ValueError(f"{role} ({fmt.name}): shape {a.shape} is no one-array {fmt.name} frame "
                         f"{_layout_text(fmt)}; pass a tuple of planes")
    _check_row_contiguous(a, fmt, role)
    if not _geometry(fmt, w, h).stacked and a.strides != (w * a.itemsize, a.itemsize):
        raise ValueError(f"{role} ({fmt.name}): {fmt.name} chroma rows are not whole rows of the array, so "
                         f"its rows must be contiguous (strides {a.strides}, not {(w * a.itemsize, a.itemsize)}); "
                         "pass a tuple of planes for padded or upward rows")
    return w, h


def _single_records(a: np.ndarray, fmt: Format, role: str):
    """Records of the planes of one array: stacked rows at the array's stride,
    or planes one after the other in a contiguous array."""
    w, h = _single_size(a, fmt, role)
    g = _geometry(fmt, w, h)
    records, at = [], 0
    for rows, elems, _ in g.planes:
        row_bytes = elems * a.itemsize
        if g.stacked:
            records.append((a, at * a.strides[0], a.strides[0], row_bytes, rows))
            at += rows
        else:
            records.append((a, at, row_bytes, row_bytes, rows))
            at += rows * row_bytes
    return w, h, tuple(records)


def _split(a: np.ndarray, fmt: Format, role: str) -> Tuple[np.ndarray, ...]:
    """Views of the planes of one array (no copy)."""
    w, h = _single_size(a, fmt, role)
    g = _geometry(fmt, w, h)
    views = []
    if g.stacked:
        r = 0
        for rows, _, shape in g.planes:
            views.append(a[r:r + rows].reshape(shape))
            r += rows
        return tuple(views)
    flat, at = a.reshape(-1), 0
    for rows, elems, shape in g.planes:
        views.append(flat[at:at + rows * elems].reshape(shape))
        at += rows * elems
    return tuple(views)


def _layout_text(fmt: Format) -> str:
    """The one-array shape, e.g. "(h + ceil(h/2), w), w even"."""
    per_rows = {"h": 0.0, "ch": 0.0}
    for p in fmt.planes:
        per_rows[p.rows] += {"w": 1, "cw": 0.5, "w2": 1}[p.unit] * p.per_unit
    terms = [("" if k == 1 else f"{k:g}*") + ("h" if r == "h" else "ceil(h/2)") for r, k in per_rows.items() if k]
    halves = any(p.unit == "cw" for p in fmt.planes)
    return f"({' + '.join(terms)}, w)" + (", w even" if halves else "")


# --- formats and options -------------------------------------------------

_offered_names: Optional[Tuple[str, ...]] = None


def _probe() -> Tuple[str, ...]:
    """The table's formats that the loaded library converts (a 2x2 frame each
    way against RGBA; WQCSC_E_FORMAT means the library has no such format)."""
    rgba = BY_NAME["rgba"]
    offered = []
    for fmt in TABLE:
        _, _, ra = _records(_allocate(rgba, 2, 2), rgba, "probe")
        _, _, rb = _records(_allocate(fmt, 2, 2), fmt, "probe")
        if (_wqcsc.convert_frames(rgba.enum, fmt.enum, 2, 2, ra, rb, 0, 0, 0, 1) == _wqcsc.OK
                and _wqcsc.convert_frames(fmt.enum, rgba.enum, 2, 2, rb, ra, 0, 0, 0, 1) == _wqcsc.OK):
            offered.append(fmt.name)
    return tuple(offered)


def formats() -> Tuple[str, ...]:
    """The names of the formats the loaded library converts, any to any."""
    global _offered_names
    if _offered_names is None:
        _offered_names = _probe()
    return _offered_names


def _format(name, role: str) -> Format:
    if not isinstance(name, str):
        raise TypeError(f"{role}: a format name (str), not {type(name).__name__}")
    key = name.lower()
    key = ALIASES.get(key, key)
    if key not in formats():
        extra = f" (not in libwqcore_csc {version()})" if key in BY_NAME else ""
        raise ValueError(f"{role}: unknown format {name!r}{extra}; known: {', '.join(formats())}")
    return BY_NAME[key]


def _choice(value, table, what: str) -> int:
    if not isinstance(value, str):
        raise TypeError(f"{what}: a name (str), not {type(value).__name__}")
    key = value.lower()
    if key not in table:
        raise ValueError(f"{what}: unknown {value!r}; known: {', '.join(table)}")
    return table[key]


# --- allocation ----------------------------------------------------------

def _allocate(fmt: Format, w: int, h: int):
    g = _geometry(fmt, w, h)
    if g.single_rows is not None:
        return np.empty((g.single_rows, w), fmt.dtype)
    arrays = tuple(np.empty(shape, fmt.dtype) for _, _, shape in g.planes)
    return arrays[0] if len(arrays) == 1 else arrays


def empty(format: str, width: int, height: int) -> Frame:
    """An uninitialised frame as convert() returns it: for out=.

    One array for packed formats, grey, and YCbCr whose planes fill whole
    rows of the width (4:2:0 and 4:2:2 at even widths: OpenCV's and FFmpeg
    rawvideo's layout); a tuple of plane arrays otherwise."""
    fmt = _format(format, "format")
    for v, what in ((width, "width"), (height, "height")):
        if not isinstance(v, (int, np.integer)) or isinstance(v, bool):
            raise TypeError(f"{what}: an int, not {type(v).__name__}")
        if v < 0:
            raise ValueError(f"{what}: {v} is negative")
    return _allocate(fmt, int(width), int(height))


def planes(frame: np.ndarray, format: str) -> Tuple[np.ndarray, ...]:
    """The plane arrays (views, no copy) of a frame held as one array, or of
    a tuple checked against the format."""
    fmt = _format(format, "frame")
    _records(frame, fmt, "frame")  # the same checks as convert's
    if isinstance(frame, (tuple, list)):
        return tuple(frame)
    return (frame,) if len(fmt.planes) == 1 else _split(frame, fmt, "frame")


# --- conversion ----------------------------------------------------------

def convert(src: Frame, src_format: str, dst_format: str, *, matrix: str = "bt601", range: str = "full",
            chroma: str = "topleft", upsampling: str = "nearest", threads: int = 0,
            out: Optional[Frame] = None) -> Frame:
    """Converts a frame from src_format to dst_format; returns out, or new arrays.

    src, out: one array or a tuple of plane arrays (see the module's doc).
    matrix: "bt601", "bt709" or "bt2020"; range: "full" ("pc") or "limited"
    ("tv"); chroma, where chroma samples sit: "topleft", "center" ("average")
    or "left"; upsampling, for YCbCr to RGB: "nearest" or "linear". threads:
    0 lets the library choose, 1 the
    calling thread only, n at most n threads. The GIL is released while
    converting.

    Raises TypeError for a wrong type or dtype, ValueError for a shape,
    layout or name that does not fit, and wqcsc.Error (a ValueError) with the
    library's message for a conversion it refuses (sizes that differ, planes
    that overlap, rows that overlap, ...). On any error out is untouched.
    """
    sfmt = _format(src_format, "src_format")
    dfmt = _format(dst_format, "dst_format")
    m = _choice(matrix, MATRICES, "matrix")
    r = _choice(range, RANGES, "range")
    c = _choice(chroma, CHROMAS, "chroma")
    u = _choice(upsampling, UPSAMPLINGS, "upsampling")
    if not isinstance(threads, (int, np.integer)) or isinstance(threads, bool):
        raise TypeError(f"threads: an int, not {type(threads).__name__}")
    sw, sh, srec = _records(src, sfmt, "src")
    if out is None:
        out = _allocate(dfmt, sw, sh)
    dw, dh, drec = _records(out, dfmt, "out", (sw, sh))
    if sw != dw or sh != dh:
        # The library's own check, made here so the message can name both sizes.
        code = _wqcsc.E_SIZE
        raise Error(code, f"{_wqcsc.strerror(code)}: src is {sw}x{sh}, out {dw}x{dh}")
    if not -2**31 <= threads < 2**31:
        raise ValueError(f"threads: {threads} is out of range")
    rc = _wqcsc.convert_frames(sfmt.enum, dfmt.enum, sw, sh, srec, drec, m, r, c, int(threads), u)
    if rc != _wqcsc.OK:
        raise Error(rc, f"{_wqcsc.strerror(rc)} ({sfmt.name} {sw}x{sh} to {dfmt.name})")
    return out
