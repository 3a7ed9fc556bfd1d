# SPDX-License-Identifier: BSD-3-Clause
"""The module's bytes are the library's, for every pair of formats the
loaded library has, at odd sizes, through padded and flipped views, and with
each colour option."""

import itertools
import zlib

import numpy as np
import pytest

import reference
import wqcsc

FORMATS = wqcsc.formats()
PAIRS = list(itertools.product(FORMATS, FORMATS))
SIZES = [(1, 1), (7, 5), (34, 19), (2, 3)]
SENTINEL = 0xA5
PAIRED = {"yuyv422", "uyvy422", "yvyu422"}  # (h, w, 2) arrays: an odd width only as a destination


def expressible(name, w):
    return not (name in PAIRED and w % 2)


def random_planes(name, w, h, rng):
    return [rng.integers(0, 256, p.shape, dtype=np.uint8) for p in reference.tight_planes(name, w, h)]


def shaped(planes, name, w, h):
    """The tight planes in the module's own plane shapes, as a tuple."""
    template = wqcsc.empty(name, w, h)
    template = template if isinstance(template, tuple) else wqcsc.planes(template, name)
    return tuple(p.reshape(t.shape) for p, t in zip(planes, template))


def padded(planes):
    """Views of the planes inside wider arrays whose extra columns hold a sentinel."""
    views = []
    for p in planes:
        wide = np.full((p.shape[0], p.shape[1] + 13) + p.shape[2:], SENTINEL, np.uint8)
        wide[:, :p.shape[1]] = p
        views.append(wide[:, :p.shape[1]])
    return tuple(views)


def flipped(planes):
    """Views whose rows run upward in memory (row 0 is the array's last row)."""
    return tuple(np.ascontiguousarray(p[::-1])[::-1] for p in planes)


def single(planes, name, w, h):
    """One array in OpenCV's / FFmpeg rawvideo's layout, where the size has one."""
    one = wqcsc.empty(name, w, h)
    if isinstance(one, tuple):
        return None
    for view, p in zip(wqcsc.planes(one, name), planes):
        view[...] = p.reshape(view.shape)
    return one


def as_rows(frame, name):
    arrays = frame if isinstance(frame, tuple) else wqcsc.planes(frame, name)
    return [np.ascontiguousarray(a).reshape(a.shape[0], -1) for a in arrays]


def assert_same(got, expected, what):
    assert len(got) == len(expected)
    for i, (g, e) in enumerate(zip(got, expected)):
        assert g.shape == e.shape, f"{what} plane {i}"
        diff = np.argwhere(g != e)
        assert diff.size == 0, f"{what} plane {i}: first difference at {tuple(diff[0])}"


@pytest.mark.parametrize("src_name,dst_name", PAIRS)
def test_every_pair_every_view(src_name, dst_name):
    rng = np.random.default_rng(zlib.crc32(f"{src_name} {dst_name}".encode()))
    for w, h in SIZES:
        if not expressible(src_name, w):
            continue
        tight = random_planes(src_name, w, h, rng)
        expected = reference.convert(tight, src_name, dst_name, w, h)
        planes = shaped(tight, src_name, w, h)
        sources = {"tuple": planes, "padded": padded(planes), "flipped": flipped(planes)}
        one = single(tight, src_name, w, h)
        if one is not None:
            sources["one array"] = one
            if len({row for _, row in reference.GEOMETRY[src_name][1](w, h)}) == 1:
                # Planes of whole rows: the array's row stride (negative here) is every plane's.
                sources["one array flipped"] = np.ascontiguousarray(one[::-1])[::-1]
        for view, src in sources.items():
            got = wqcsc.convert(src, src_name, dst_name, threads=1)
            assert_same(as_rows(got, dst_name), expected, f"{src_name} {view} to {dst_name} at {w}x{h}")
        # Into padded and flipped destinations; the padding stays as it was.
        blank = shaped(reference.tight_planes(dst_name, w, h), dst_name, w, h)
        for view, out in {"padded": padded(blank), "flipped": flipped(blank)}.items():
            result = wqcsc.convert(planes, src_name, dst_name, out=out)
            assert result is out
            assert_same(as_rows(out, dst_name), expected, f"{src_name} to {dst_name} {view} at {w}x{h}")
            if view == "padded":
                for o in out:
                    assert (o.base[:, o.shape[1]:] == SENTINEL).all(), "bytes between rows written"


OPTIONS = [dict(matrix=m, range=r, chroma=c, upsampling=u)
           for m, r, c, u in itertools.product(["bt601", "bt709", "bt2020"], ["full", "limited"],
                                               ["topleft", "average", "left"], ["nearest", "linear"])]
CODES = dict(matrix=wqcsc.MATRICES, range=wqcsc.RANGES, chroma=wqcsc.CHROMAS, upsampling=wqcsc.UPSAMPLINGS)


@pytest.mark.parametrize("options", OPTIONS, ids=lambda o: "-".join(o.values()))
def test_colour_options(options):
    rng = np.random.default_rng(7)
    w, h = 35, 21
    codes = {k: CODES[k][v] for k, v in options.items()}
    for src_name, dst_name in PAIRS:
        if not expressible(src_name, w):
            continue
        tight = random_planes(src_name, w, h, rng)
        expected = reference.convert(tight, src_name, dst_name, w, h, codes["matrix"], codes["range"], codes["chroma"],
                                     upsampling=codes["upsampling"])
        got = wqcsc.convert(shaped(tight, src_name, w, h), src_name, dst_name, **options)
        assert_same(as_rows(got, dst_name), expected, f"{src_name} to {dst_name} with {options}")


@pytest.mark.parametrize("dst_name", sorted(PAIRED & set(FORMATS)))
def test_odd_width_pixel_pairs(dst_name):
    """At odd widths a row of pixel pairs has a last half-used pair: the
    arrays are (h, w + 1, 2), and convert takes the width from the source."""
    rgb = np.random.default_rng(3).integers(0, 256, (5, 7, 3), dtype=np.uint8)
    out = wqcsc.convert(rgb, "rgb24", dst_name)
    assert out.shape == (5, 8, 2)
    expected = reference.convert([rgb.reshape(5, -1)], "rgb24", dst_name, 7, 5)
    assert (out.reshape(5, -1) == expected[0]).all()
    with pytest.raises(ValueError, match="pixel pairs"):
        wqcsc.convert(np.zeros((5, 7, 2), np.uint8), dst_name, "rgb24")


def test_opencv_layouts_are_the_single_arrays():
    """(h * 3 // 2, w) for NV12 and I420, (h, w, 3) for BGR: OpenCV's own shapes."""
    h, w = 6, 8
    assert wqcsc.empty("nv12", w, h).shape == (9, 8)
    assert wqcsc.empty("yuv420p", w, h).shape == (9, 8)
    assert wqcsc.empty("bgr24", w, h).shape == (6, 8, 3)
    one = wqcsc.empty("yuv420p", w, h)
    y, u, v = wqcsc.planes(one, "yuv420p")
    assert (y.shape, u.shape, v.shape) == ((6, 8), (3, 4), (3, 4))
    # FFmpeg's rawvideo order: Y, then all of Cb, then all of Cr.
    assert u.ctypes.data == one.ctypes.data + 48 and v.ctypes.data == one.ctypes.data + 60
