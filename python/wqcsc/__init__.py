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

from typing import Optional, Sequence, Tuple, Union

import numpy as np

from . import _wqcsc
from ._formats import ALIASES, BY_NAME, TABLE, Format, Plane, plane_row_elements, plane_rows, plane_shape

__all__ = ["convert", "empty", "planes", "formats", "version", "kernels", "Error",
           "MATRICES", "RANGES", "CHROMAS", "UPSAMPLINGS"]

MATRICES = {"bt601": 0, "bt709": 1, "bt2020": 2}
"""The matrix names (enum wqcsc_matrix)."""
RANGES = {"full": 0, "pc": 0, "limited": 1, "tv": 1}
"""The range names (enum wqcsc_range); pc and tv are FFmpeg's."""
CHROMAS = {"topleft": 0, "average": 1}
"""Where RGB to YCbCr takes a block's chroma from (enum wqcsc_chroma)."""
UPSAMPLINGS = ("nearest",)
"""YCbCr to RGB: a block's chroma goes to each of its pixels."""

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


# --- plane records -------------------------------------------------------

def _describe(role: str, fmt: Format, index: Optional[int] = None) -> str:
    if index is None or len(fmt.planes) == 1:
        return f"{role} ({fmt.name})"
    return f"{role} plane {index} ({fmt.name})"


def _check_dtype(a: np.ndarray, fmt: Format, where: str) -> None:
    if a.dtype != fmt.dtype:
        raise TypeError(f"{where}: {fmt.name} arrays are {fmt.dtype.name}, not {a.dtype.name}")


def _row_contiguous(a: np.ndarray) -> bool:
    """Whether the elements of each row (everything but axis 0) lie side by side."""
    if a.size == 0:
        return True
    expected = a.itemsize
    for n, s in zip(reversed(a.shape[1:]), reversed(a.strides[1:])):
        if n != 1 and s != expected:
            return False
        expected *= n
    return True


def _record(a, p: Plane, w: int, h: int, fmt: Format, role: str, index: int):
    """(array, offset, stride, row bytes, rows) for the C call, after checking
    that array a holds plane p of a w x h frame."""
    where = _describe(role, fmt, index)
    if not isinstance(a, np.ndarray):
        raise TypeError(f"{where}: a numpy.ndarray, not {type(a).__name__}")
    _check_dtype(a, fmt, where)
    rows, elems = plane_rows(p, h), plane_row_elements(p, w)
    if a.ndim < 2 or a.shape[0] != rows or int(np.prod(a.shape[1:])) != elems:
        raise ValueError(f"{where}: shape {a.shape}, but a {w}x{h} frame's plane is "
                         f"{plane_shape(p, w, h)}")
    if not _row_contiguous(a):
        raise ValueError(f"{where}: the pixels are not contiguous inside a row (strides {a.strides}); "
                         "only row strides pass through, so a view such as img[:, ::2] needs "
                         "numpy.ascontiguousarray() first")
    return (a, 0, a.strides[0], elems * a.itemsize, rows)


# --- one array for the whole frame ---------------------------------------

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


def _single_elements(fmt: Format, w: int, h: int) -> int:
    return sum(plane_rows(p, h) * plane_row_elements(p, w) for p in fmt.planes)


def _single_height(fmt: Format, w: int, rows: int) -> Optional[int]:
    """The height whose planes fill exactly `rows` rows of w, if there is one."""
    lo, hi = 0, rows
    while lo < hi:
        mid = (lo + hi) // 2
        if _single_elements(fmt, w, mid) < rows * w:
            lo = mid + 1
        else:
            hi = mid
    return lo if _single_elements(fmt, w, lo) == rows * w else None


def _stacked(fmt: Format, w: int) -> bool:
    """Every plane row is a row of the array: the array's stride passes through."""
    return all(plane_row_elements(p, w) == w for p in fmt.planes)


def _split(a: np.ndarray, fmt: Format, w: int, h: int, where: str) -> Tuple[np.ndarray, ...]:
    """Views of the planes of a one-array frame (no copy)."""
    views = []
    if _stacked(fmt, w):
        r = 0
        for p in fmt.planes:
            n = plane_rows(p, h)
            views.append(a[r:r + n].reshape(plane_shape(p, w, h)))
            r += n
        return tuple(views)
    if a.strides != (w * a.itemsize, a.itemsize):
        raise ValueError(f"{where}: {fmt.name} chroma rows are not whole rows of the array, so its rows "
                         f"must be contiguous (strides {a.strides}, not {(w * a.itemsize, a.itemsize)}); "
                         "pass a tuple of planes for padded or upward rows")
    flat = a.reshape(-1)
    at = 0
    for p in fmt.planes:
        n = plane_rows(p, h) * plane_row_elements(p, w)
        views.append(flat[at:at + n].reshape(plane_shape(p, w, h)))
        at += n
    return tuple(views)


def _frame_planes(frame, fmt: Format, role: str):
    """The frame's width, height and plane arrays, from one array or a tuple."""
    if isinstance(frame, (tuple, list)):
        if len(frame) != len(fmt.planes):
            raise ValueError(f"{role} ({fmt.name}): {len(frame)} planes given, the format has "
                             f"{len(fmt.planes)}")
        arrays = tuple(frame)
        first = arrays[0]
        if not isinstance(first, np.ndarray):
            raise TypeError(f"{_describe(role, fmt, 0)}: a numpy.ndarray, not {type(first).__name__}")
        w, h = _size_of_plane(first, fmt.planes[0], fmt, _describe(role, fmt, 0))
        return w, h, arrays
    if not isinstance(frame, np.ndarray):
        raise TypeError(f"{role} ({fmt.name}): a numpy.ndarray or a tuple of them, not {type(frame).__name__}")
    if len(fmt.planes) == 1:
        w, h = _size_of_plane(frame, fmt.planes[0], fmt, _describe(role, fmt))
        return w, h, (frame,)
    where = f"{role} ({fmt.name})"
    _check_dtype(frame, fmt, where)
    if frame.ndim != 2:
        raise ValueError(f"{where}: one {fmt.name} array is 2-D, (rows, w), not shape {frame.shape}; "
                         "or pass a tuple of planes")
    rows, w = frame.shape
    h = _single_height(fmt, w, rows) if _single_fits(fmt, w) else None
    if h is None:
        raise ValueError(f"{where}: shape {frame.shape} is no one-array {fmt.name} frame "
                         f"{_layout_text(fmt)}; pass a tuple of planes")
    if not _row_contiguous(frame):
        raise ValueError(f"{where}: the pixels are not contiguous inside a row (strides {frame.strides}); "
                         "only row strides pass through, so a view such as img[:, ::2] needs "
                         "numpy.ascontiguousarray() first")
    return w, h, _split(frame, fmt, w, h, where)


def _size_of_plane(a: np.ndarray, p: Plane, fmt: Format, where: str) -> Tuple[int, int]:
    """Width and height from a frame's first plane in its own shape."""
    _check_dtype(a, fmt, where)
    if p.per_unit == 1:
        if a.ndim != 2:
            raise ValueError(f"{where}: shape {a.shape}; this plane is (h, w)")
        return a.shape[1], a.shape[0]
    if a.ndim != 3 or a.shape[2] != p.per_unit:
        raise ValueError(f"{where}: shape {a.shape}; {fmt.name} is (h, w, {p.per_unit})")
    w = a.shape[1]
    if p.unit == "w2" and w % 2:
        raise ValueError(f"{where}: {fmt.name} holds pixel pairs, so its arrays' width is even (shape {a.shape})")
    return w, a.shape[0]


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
        a, b = _allocate(rgba, 2, 2), _allocate(fmt, 2, 2)
        ra = tuple(_record(x, p, 2, 2, rgba, "probe", i) for i, (x, p) in enumerate(zip(_as_tuple(a), rgba.planes)))
        rb = tuple(_record(x, p, 2, 2, fmt, "probe", i) for i, (x, p) in enumerate(zip(_as_tuple(b, fmt), fmt.planes)))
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
    code = table.get(value.lower())
    if code is None:
        raise ValueError(f"{what}: unknown {value!r}; known: {', '.join(table)}")
    return code


# --- allocation ----------------------------------------------------------

def _allocate(fmt: Format, w: int, h: int):
    if len(fmt.planes) > 1 and _single_fits(fmt, w):
        return np.empty((_single_elements(fmt, w, h) // w, w), fmt.dtype)
    arrays = tuple(np.empty(plane_shape(p, w, h), fmt.dtype) for p in fmt.planes)
    return arrays[0] if len(arrays) == 1 else arrays


def _as_tuple(frame, fmt: Optional[Format] = None):
    if isinstance(frame, tuple):
        return frame
    if fmt is not None and len(fmt.planes) > 1:
        w = frame.shape[1]
        return _split(frame, fmt, w, _single_height(fmt, w, frame.shape[0]), "probe")
    return (frame,)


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
    w, h, arrays = _frame_planes(frame, fmt, "frame")
    for i, (a, p) in enumerate(zip(arrays, fmt.planes)):
        _record(a, p, w, h, fmt, "frame", i)
    return tuple(arrays)


# --- conversion ----------------------------------------------------------

def convert(src: Frame, src_format: str, dst_format: str, *, matrix: str = "bt601", range: str = "full",
            chroma: str = "topleft", upsampling: str = "nearest", threads: int = 0,
            out: Optional[Frame] = None) -> Frame:
    """Converts a frame from src_format to dst_format; returns out, or new arrays.

    src, out: one array or a tuple of plane arrays (see the module's doc).
    matrix: "bt601", "bt709" or "bt2020"; range: "full" ("pc") or "limited"
    ("tv"); chroma, for RGB to YCbCr: "topleft" or "average"; upsampling,
    for YCbCr to RGB: "nearest". threads: 0 lets the library choose, 1 the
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
    if upsampling != "nearest":
        if not isinstance(upsampling, str):
            raise TypeError(f"upsampling: a name (str), not {type(upsampling).__name__}")
        raise ValueError(f"upsampling: unknown {upsampling!r}; known: {', '.join(UPSAMPLINGS)}")
    if not isinstance(threads, (int, np.integer)) or isinstance(threads, bool):
        raise TypeError(f"threads: an int, not {type(threads).__name__}")
    sw, sh, sarrays = _frame_planes(src, sfmt, "src")
    srec = tuple(_record(a, p, sw, sh, sfmt, "src", i) for i, (a, p) in enumerate(zip(sarrays, sfmt.planes)))
    if out is None:
        out = _allocate(dfmt, sw, sh)
    dw, dh, darrays = _frame_planes(out, dfmt, "out")
    drec = tuple(_record(a, p, dw, dh, dfmt, "out", i) for i, (a, p) in enumerate(zip(darrays, dfmt.planes)))
    if sw != dw or sh != dh:
        # The library's own check, made here so the message can name both sizes.
        code = _wqcsc.E_SIZE
        raise Error(code, f"{_wqcsc.strerror(code)}: src is {sw}x{sh}, out {dw}x{dh}")
    if not -2**31 <= threads < 2**31:
        raise ValueError(f"threads: {threads} is out of range")
    rc = _wqcsc.convert_frames(sfmt.enum, dfmt.enum, sw, sh, srec, drec, m, r, c, int(threads))
    if rc != _wqcsc.OK:
        raise Error(rc, f"{_wqcsc.strerror(rc)} ({sfmt.name} {sw}x{sh} to {dfmt.name})")
    return out
