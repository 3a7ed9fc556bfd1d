# SPDX-License-Identifier: BSD-3-Clause
"""What convert refuses, with which exception and message, and that a refused
call leaves out as it was."""

import numpy as np
import pytest
from numpy.lib.stride_tricks import as_strided

import wqcsc

H, W = 6, 8
RGB = np.arange(H * W * 3, dtype=np.uint8).reshape(H, W, 3)
NV12 = np.zeros((H * 3 // 2, W), np.uint8)
BIG = np.zeros((H, 2 * W, 4), np.uint8)
READ_ONLY = np.zeros((H * 3 // 2, W), np.uint8)
READ_ONLY.flags.writeable = False


def row_stride(a, stride):
    """a with its row stride replaced (rows overlapping or repeated)."""
    return as_strided(a, a.shape, (stride,) + a.strides[1:], writeable=False)


CASES = [
    # (what, call, exception, words in the message)
    ("column-strided view", lambda: wqcsc.convert(BIG[:, ::2], "rgba", "nv12"),
     ValueError, "not contiguous inside a row"),
    ("column-flipped view", lambda: wqcsc.convert(RGB[:, ::-1], "rgb24", "nv12"),
     ValueError, "not contiguous inside a row"),
    ("channel-strided view", lambda: wqcsc.convert(BIG[:, :, :3], "rgb24", "nv12"),
     ValueError, "not contiguous inside a row"),
    ("Fortran order", lambda: wqcsc.convert(np.asfortranarray(RGB), "rgb24", "nv12"),
     ValueError, "not contiguous inside a row"),
    ("planes with a column step", lambda: wqcsc.convert((NV12[:H], np.zeros((3, 16), np.uint8)[:, ::2]), "nv12", "rgba"),
     ValueError, "not contiguous inside a row"),
    ("float pixels", lambda: wqcsc.convert(RGB.astype(np.float32), "rgb24", "nv12"),
     TypeError, "uint8, not float32"),
    ("uint16 planes", lambda: wqcsc.convert(NV12.astype(np.uint16), "nv12", "rgba"),
     TypeError, "uint8, not uint16"),
    ("a list", lambda: wqcsc.convert(RGB.tolist(), "rgb24", "nv12"),
     TypeError, "numpy.ndarray, not list"),
    ("a plane that is no array", lambda: wqcsc.convert((NV12[:H], b"uv"), "nv12", "rgba"),
     TypeError, "plane 1 (nv12): a numpy.ndarray, not bytes"),
    ("bytes", lambda: wqcsc.convert(RGB.tobytes(), "rgb24", "nv12"),
     TypeError, "numpy.ndarray"),
    ("format as a number", lambda: wqcsc.convert(RGB, 5, "nv12"),
     TypeError, "format name"),
    ("4 channels called rgb24", lambda: wqcsc.convert(BIG, "rgb24", "nv12"),
     ValueError, "(h, w, 3)"),
    ("nv12 of odd width as one array", lambda: wqcsc.convert(np.zeros((9, 7), np.uint8), "nv12", "rgba"),
     ValueError, "pass a tuple of planes"),
    ("nv12 rows that are no height", lambda: wqcsc.convert(np.zeros((10, 8), np.uint8), "nv12", "rgba"),
     ValueError, "(h + ceil(h/2), w), w even"),
    ("padded I420 as one array", lambda: wqcsc.convert(np.zeros((9, 12), np.uint8)[:, :8], "yuv420p", "rgba"),
     ValueError, "must be contiguous"),
    ("a chroma plane too small", lambda: wqcsc.convert((NV12[:H], np.zeros((2, 8), np.uint8)), "nv12", "rgba"),
     ValueError, "plane is (3, 4, 2)"),
    ("two planes for I420", lambda: wqcsc.convert((NV12[:H], NV12[H:]), "yuv420p", "rgba"),
     ValueError, "2 planes given, the format has 3"),
    ("unknown format", lambda: wqcsc.convert(RGB, "rgb48", "nv12"),
     ValueError, "unknown format 'rgb48'"),
    ("unknown matrix", lambda: wqcsc.convert(RGB, "rgb24", "nv12", matrix="smpte240m"),
     ValueError, "bt601, bt709, bt2020"),
    ("unknown range", lambda: wqcsc.convert(RGB, "rgb24", "nv12", range="studio"),
     ValueError, "full, pc, limited, tv"),
    ("unknown chroma", lambda: wqcsc.convert(RGB, "rgb24", "nv12", chroma="mpeg2"),
     ValueError, "topleft, center, average, left"),
    ("unknown upsampling", lambda: wqcsc.convert(NV12, "nv12", "rgb24", upsampling="bicubic"),
     ValueError, "nearest, linear"),
    ("threads as text", lambda: wqcsc.convert(RGB, "rgb24", "nv12", threads="2"),
     TypeError, "threads: an int"),
    ("out read-only", lambda: wqcsc.convert(RGB, "rgb24", "nv12", out=READ_ONLY),
     ValueError, "read-only"),
]

LIBRARY_CASES = [
    # (what, call, code, words) : refused by the library, with its message.
    ("out of another size", lambda out: wqcsc.convert(RGB, "rgb24", "nv12", out=out[:6]),
     "E_SIZE", "frame size"),
    ("negative threads", lambda out: wqcsc.convert(RGB, "rgb24", "nv12", threads=-1, out=out),
     "E_OPTIONS", "options"),
    ("rows that overlap", lambda out: wqcsc.convert(row_stride(RGB, 3 * W - 3), "rgb24", "nv12", out=out),
     "E_STRIDE", "stride"),
    ("out over its own source", lambda out: wqcsc.convert(out[:H], "gray", "gray", out=out[3:H + 3]) if "gray" in
     wqcsc.formats() else wqcsc.convert((out[:H], out[H:]), "nv12", "nv21", out=(out[:H], out[H:])),
     "E_OVERLAP", "overlap"),
]


@pytest.mark.parametrize("what,call,exception,words", CASES, ids=[c[0] for c in CASES])
def test_refused_before_the_library(what, call, exception, words):
    with pytest.raises(exception) as raised:
        call()
    assert words in str(raised.value)


@pytest.mark.parametrize("what,call,code,words", LIBRARY_CASES, ids=[c[0] for c in LIBRARY_CASES])
def test_refused_by_the_library_out_untouched(what, call, code, words):
    out = np.full((H * 3 // 2 + 3, W), 0x5A, np.uint8)
    with pytest.raises(wqcsc.Error) as raised:
        call(out[:H * 3 // 2])
    assert raised.value.code == getattr(wqcsc._wqcsc, code)
    assert isinstance(raised.value, ValueError)
    assert str(raised.value).startswith(wqcsc._wqcsc.strerror(raised.value.code))
    assert words in str(raised.value)
    assert (out == 0x5A).all(), "a refused conversion wrote"


def test_empty_frames_convert_to_empty_frames():
    for w, h in ((0, 5), (5, 0), (0, 0)):
        got = wqcsc.convert(np.zeros((h, w, 4), np.uint8), "rgba", "nv12")
        assert all(p.size == 0 for p in got)


def test_aliases_and_case():
    a = wqcsc.convert(RGB, "RGB24", "i420")
    b = wqcsc.convert(RGB, "rgb24", "yuv420p")
    assert (a == b).all()
