# SPDX-License-Identifier: BSD-3-Clause
"""out= converts into the caller's arrays without allocating a frame; Python
threads convert at once, each with the bytes it gets alone."""

import threading
import tracemalloc

import numpy as np
import pytest

import reference
import wqcsc

W, H = 640, 360


def frame(seed, shape=(H, W, 4)):
    return np.random.default_rng(seed).integers(0, 256, shape, dtype=np.uint8)


def test_out_is_filled_and_returned_without_allocating():
    rgba = frame(1)
    out = wqcsc.empty("nv12", W, H)
    planes_out = (np.empty((H, W), np.uint8), np.empty((H // 2, W), np.uint8))  # chroma as (ch, 2*cw)
    back = np.empty((H, W, 3), np.uint8)
    wqcsc.convert(rgba, "rgba", "nv12", out=out)  # first call: the format table's one-time probe
    tracemalloc.start()
    for _ in range(20):
        assert wqcsc.convert(rgba, "rgba", "nv12", out=out) is out
        assert wqcsc.convert(rgba, "rgba", "nv12", out=planes_out) is planes_out
        assert wqcsc.convert(out, "nv12", "bgr24", out=back) is back
        # Bottom-up and padded sources are read where they lie, not copied.
        wqcsc.convert(rgba[::-1], "rgba", "nv12", out=out)
        wqcsc.convert(rgba[:, :W - 2], "rgba", "nv12", out=(planes_out[0][:, :W - 2], planes_out[1][:, :W - 2]))
    peak = tracemalloc.get_traced_memory()[1]
    tracemalloc.stop()
    assert peak < W * H // 8, f"{peak} bytes allocated in a loop of out= conversions"
    expected = reference.convert([rgba[::-1].reshape(H, -1)], "rgba", "nv12", W, H)
    assert (out[:H] == expected[0]).all() and (out[H:] == expected[1]).all()
    expected = reference.convert([rgba[:, :W - 2].reshape(H, -1)], "rgba", "nv12", W - 2, H)
    assert (planes_out[0][:, :W - 2] == expected[0]).all() and (planes_out[1][:, :W - 2] == expected[1]).all()


def test_out_into_part_of_a_larger_image():
    """A region of interest of a bigger picture: rows padded to the big width."""
    canvas = np.zeros((100, 300, 3), np.uint8)
    nv12 = wqcsc.convert(frame(2, (40, 64, 4)), "rgba", "nv12")
    wqcsc.convert(nv12, "nv12", "rgb24", out=canvas[10:50, 20:84])
    alone = wqcsc.convert(nv12, "nv12", "rgb24")
    assert (canvas[10:50, 20:84] == alone).all()
    canvas[10:50, 20:84] = 0
    assert not canvas.any(), "written outside the region"


@pytest.mark.parametrize("threads", [0, 1, 3])
def test_python_threads_convert_at_once(threads):
    """Eight Python threads, each converting its own frames back and forth
    while the others do; the library's threads per call as given."""
    sources = [frame(10 + i) for i in range(8)]
    alone = [wqcsc.convert(wqcsc.convert(s, "rgba", "yuv420p", threads=1), "yuv420p", "bgra", threads=1)
             for s in sources]
    results = [None] * len(sources)
    start = threading.Barrier(len(sources))
    errors = []

    def work(i):
        try:
            start.wait()
            yuv = wqcsc.empty("yuv420p", W, H)
            out = np.empty((H, W, 4), np.uint8)
            for _ in range(10):
                wqcsc.convert(sources[i], "rgba", "yuv420p", out=yuv, threads=threads)
                wqcsc.convert(yuv, "yuv420p", "bgra", out=out, threads=threads)
            results[i] = out
        except Exception as e:  # reported below, on the test's thread
            errors.append(e)

    workers = [threading.Thread(target=work, args=(i,)) for i in range(len(sources))]
    for t in workers:
        t.start()
    for t in workers:
        t.join()
    assert not errors
    for i, (got, expected) in enumerate(zip(results, alone)):
        assert (got == expected).all(), f"thread {i}"


def test_gil_is_released_while_converting():
    """A Python thread runs while another is inside a conversion: with a
    switch interval far longer than the conversions, the GIL changes hands
    only where it is released."""
    import sys
    rgba = frame(3, (1080, 1920, 4))
    out = wqcsc.empty("nv12", 1920, 1080)
    ran_during = []
    inside = threading.Event()
    done = threading.Event()

    def converter():
        inside.set()
        for _ in range(30):
            wqcsc.convert(rgba, "rgba", "nv12", out=out, threads=1)
        done.set()

    old = sys.getswitchinterval()
    sys.setswitchinterval(30.0)
    try:
        t = threading.Thread(target=converter)
        t.start()
        inside.wait()  # blocks: the converter thread has the GIL now
        ran_during.append(not done.is_set())
        t.join()
    finally:
        sys.setswitchinterval(old)
    assert ran_during == [True], "the waiting thread only ran after every conversion"
