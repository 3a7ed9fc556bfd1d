#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""wqcsc.convert beside cv2.cvtColor at 1920x1080, in one run: time a call
(both writing into preallocated arrays), on one thread and at both sides'
defaults, and the accuracy of both against the double-precision formula.

OpenCV's YUV420 conversions compute limited-range ("tv") BT.601, RGB to
4:2:0 with each 2x2 block's chroma from its top-left pixel, and 4:2:0 to RGB
with a block's chroma for all its pixels: wqcsc's matrix="bt601",
range="limited", chroma="topleft". The run checks this (a least-squares fit
of OpenCV's Y and the largest difference between the two libraries) and
prints it.

    PYTHONPATH=build/python python3 bench/python/opencv_compare.py [--rounds N] [--core C] [--count]
        [--python-threads N] [--write-docs]

One-thread rows: cv2.setNumThreads(1) and threads=1, the calling thread
pinned to one core. Default rows: OpenCV's own thread count and threads=0,
on every core the process may use (run those first, so that both sides'
worker threads are made unpinned). Each figure is the median over rounds of
a batch's time per call, the two sides interleaved batch by batch. Not a
test: the figures depend on the machine and its load.
"""

import argparse
import datetime
import os
import platform
import re
import statistics
import sys
import time

import cv2
import numpy as np

import wqcsc

W, H = 1920, 1080
KR, KB = 0.299, 0.114
KG = 1 - KR - KB
OPTIONS = dict(matrix="bt601", range="limited", chroma="topleft")


# --- the double-precision formula (limited-range BT.601) -----------------

def rgb_to_ycbcr(rgb):
    """(h, w, 3) R G B to Y, and Cb Cr from each 2x2 block's top-left pixel."""
    r, g, b = (rgb[..., i].astype(np.float64) for i in range(3))
    ey = KR * r + KG * g + KB * b
    y = 16 + 219 / 255 * ey
    cb = 128 + 224 / 255 * (b - ey) / (2 * (1 - KB))
    cr = 128 + 224 / 255 * (r - ey) / (2 * (1 - KR))
    q = lambda v: np.clip(np.rint(v), 0, 255)
    return q(y), q(cb[::2, ::2]), q(cr[::2, ::2])


def ycbcr_to_rgb(y, cb, cr):
    """Y, Cb, Cr planes (chroma at half size) to (h, w, 3) R G B."""
    up = lambda c: np.repeat(np.repeat(c.astype(np.float64), 2, 0), 2, 1)
    ey = (y.astype(np.float64) - 16) * 255 / 219
    pb = (up(cb) - 128) * 255 / 224
    pr = (up(cr) - 128) * 255 / 224
    r = ey + 2 * (1 - KR) * pr
    b = ey + 2 * (1 - KB) * pb
    g = (ey - KR * r - KB * b) / KG
    return np.clip(np.rint(np.stack([r, g, b], -1)), 0, 255)


def errors(got, expected):
    """(largest |difference|, share of samples exact, mean |difference|)."""
    d = np.abs(got.astype(np.float64) - expected)
    return d.max(), (d == 0).mean(), d.mean()


def i420_planes(one):
    y, u, v = wqcsc.planes(one, "yuv420p")
    return y, u, v


# --- the four conversions ------------------------------------------------

def make_cases(rng, cheap=False):
    if cheap:  # for counting: a pattern instead of random bytes (the same instructions, made faster)
        rng = _Pattern()
    rgb = rng.integers(0, 256, (H, W, 3), dtype=np.uint8)
    rgba = np.dstack([rgb, np.full((H, W), 255, np.uint8)])
    bgr = np.ascontiguousarray(rgb[..., ::-1])
    # Decoder output: video-range samples.
    y = rng.integers(16, 236, (H, W), dtype=np.uint8)
    cb = rng.integers(16, 241, (H // 2, W // 2), dtype=np.uint8)
    cr = rng.integers(16, 241, (H // 2, W // 2), dtype=np.uint8)
    nv12 = np.concatenate([y, np.dstack([cb, cr]).reshape(H // 2, W)])
    i420 = np.concatenate([y.reshape(-1), cb.reshape(-1), cr.reshape(-1)]).reshape(H * 3 // 2, W)
    expected_rgb = ycbcr_to_rgb(y, cb, cr)
    expected_yuv = rgb_to_ycbcr(rgb)

    def yuv_result(one):
        return np.concatenate([p.reshape(-1) for p in i420_planes(one)]).reshape(one.shape)

    expected_i420 = np.concatenate([p.reshape(-1) for p in expected_yuv]).reshape(H * 3 // 2, W)
    return [
        dict(name="RGBA to I420", cv=cv2.COLOR_RGBA2YUV_I420, src=rgba, wq=("rgba", "yuv420p"),
             out=lambda: np.empty((H * 3 // 2, W), np.uint8), result=yuv_result, expected=expected_i420),
        dict(name="NV12 to RGBA", cv=cv2.COLOR_YUV2RGBA_NV12, src=nv12, wq=("nv12", "rgba"),
             out=lambda: np.empty((H, W, 4), np.uint8), result=lambda o: o[..., :3], expected=expected_rgb),
        dict(name="I420 to BGR", cv=cv2.COLOR_YUV2BGR_I420, src=i420, wq=("yuv420p", "bgr24"),
             out=lambda: np.empty((H, W, 3), np.uint8), result=lambda o: o[..., ::-1], expected=expected_rgb),
        dict(name="BGR to I420", cv=cv2.COLOR_BGR2YUV_I420, src=bgr, wq=("bgr24", "yuv420p"),
             out=lambda: np.empty((H * 3 // 2, W), np.uint8), result=yuv_result, expected=expected_i420),
    ]


class _Pattern:
    """rng.integers' interface, filling with a repeating ramp."""

    def integers(self, lo, hi, shape, dtype):
        n = int(np.prod(shape))
        return (lo + np.arange(n, dtype=np.int64) % (hi - lo)).astype(dtype).reshape(shape)


def opencv_fit(rng):
    """OpenCV's Y as a + Kr' R + Kg' G + Kb' B, fitted: the matrix and range it computes."""
    rgb = rng.integers(0, 256, (64, 64, 3), dtype=np.uint8)
    y = cv2.cvtColor(np.ascontiguousarray(rgb[..., ::-1]), cv2.COLOR_BGR2YUV_I420)[:64].astype(np.float64).ravel()
    a = np.column_stack([rgb.reshape(-1, 3).astype(np.float64), np.ones(y.size)])
    return np.linalg.lstsq(a, y, rcond=None)[0]


# --- timing --------------------------------------------------------------

def batch_ms(call, n):
    t0 = time.perf_counter_ns()
    for _ in range(n):
        call()
    return (time.perf_counter_ns() - t0) / n / 1e6


def time_pair(case, threads, rounds, batch):
    src = case["src"]
    cv_out, wq_out = case["out"](), case["out"]()
    code = case["cv"]
    a, b = case["wq"]

    def cv_call():
        cv2.cvtColor(src, code, dst=cv_out)

    def wq_call():
        wqcsc.convert(src, a, b, out=wq_out, threads=threads, **OPTIONS)

    cv_call()
    wq_call()
    cv_times, wq_times = [], []
    for _ in range(rounds):
        cv_times.append(batch_ms(cv_call, batch))
        wq_times.append(batch_ms(wq_call, batch))
    return statistics.median(cv_times), statistics.median(wq_times), cv_out, wq_out


def python_threads_ms(case, n_threads, calls):
    """ms a frame when n Python threads convert their own frames at once, each
    on its own thread only (cv2.setNumThreads(1), threads=1): both release the
    GIL, so the frames convert side by side."""
    import threading
    a, b = case["wq"]
    results = {}
    for side in ("cv", "wq"):
        outs = [case["out"]() for _ in range(n_threads)]
        start = threading.Barrier(n_threads + 1)

        def work(out, side=side):
            start.wait()
            for _ in range(calls):
                if side == "cv":
                    cv2.cvtColor(case["src"], case["cv"], dst=out)
                else:
                    wqcsc.convert(case["src"], a, b, out=out, threads=1, **OPTIONS)

        workers = [threading.Thread(target=work, args=(o,)) for o in outs]
        for t in workers:
            t.start()
        start.wait()
        t0 = time.perf_counter()
        for t in workers:
            t.join()
        results[side] = (time.perf_counter() - t0) / (n_threads * calls) * 1e3
    return results["cv"], results["wq"]


# --- instruction counts (callgrind: the same figure whatever the load) -----

COUNTED = {"cv": "cv::cvtColor(*", "wq": "wqcsc_convert"}


def one_call(case_index, side, calls):
    """Runs one case `calls` times on one thread (under callgrind, which counts
    only inside the function COUNTED names)."""
    cv2.setNumThreads(1)
    cases = make_cases(np.random.default_rng(0), cheap=True)
    case = cases[case_index]
    out = case["out"]()
    a, b = case["wq"]
    for _ in range(calls):
        if side == "cv":
            cv2.cvtColor(case["src"], case["cv"], dst=out)
        else:
            wqcsc.convert(case["src"], a, b, out=out, threads=1, **OPTIONS)


def count_instructions(jobs):
    """Instructions a pixel of one call, for every case and side: callgrind
    over 1 and 5 calls, so that first-call work falls out."""
    import concurrent.futures
    import subprocess
    import tempfile

    def run(case_index, side, calls):
        with tempfile.NamedTemporaryFile(suffix=".cg") as f:
            subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={f.name}", "--collect-atstart=no",
                            f"--toggle-collect={COUNTED[side]}", sys.executable, os.path.abspath(__file__),
                            "--one-call", str(case_index), side, str(calls)],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(f.name) as g:
                return int(re.search(r"^summary:\s*(\d+)", g.read(), re.M).group(1))

    keys = [(i, side) for i in range(4) for side in ("cv", "wq")]
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        ones = {k: pool.submit(run, *k, 1) for k in keys}
        fives = {k: pool.submit(run, *k, 5) for k in keys}
        return {k: (fives[k].result() - ones[k].result()) / 4 / (W * H) for k in keys}


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--one-call":
        one_call(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]))
        return
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--rounds", type=int, default=15)
    ap.add_argument("--batch", type=int, default=20)
    ap.add_argument("--core", type=int, default=None, help="the core of the one-thread rows (default: the last one)")
    ap.add_argument("--write-docs", action="store_true", help="put the table into docs/python.md")
    ap.add_argument("--smoke", action="store_true", help="2 rounds of 2 calls: that it runs, not figures")
    ap.add_argument("--count", action="store_true", help="also instructions a pixel under callgrind (valgrind)")
    ap.add_argument("--jobs", type=int, default=4, help="callgrind runs at once (--count)")
    ap.add_argument("--python-threads", type=int, default=0, metavar="N",
                    help="also N Python threads converting at once (wants N idle cores)")
    args = ap.parse_args()
    if args.smoke:
        args.rounds, args.batch = 2, 2

    rng = np.random.default_rng(2027)
    cases = make_cases(rng)
    fit = opencv_fit(rng)
    cores = sorted(os.sched_getaffinity(0))
    default_threads = cv2.getNumThreads()

    rows = {}
    # Defaults first, unpinned.
    cv2.setNumThreads(default_threads)
    for case in cases:
        rows[case["name"]] = {"default": time_pair(case, 0, args.rounds, args.batch)[:2]}
    core = args.core if args.core is not None else cores[-1]
    os.sched_setaffinity(0, {core})
    cv2.setNumThreads(1)
    largest_difference = 0
    for case in cases:
        cv_ms, wq_ms, cv_out, wq_out = time_pair(case, 1, args.rounds, args.batch)
        rows[case["name"]]["one"] = (cv_ms, wq_ms)
        rows[case["name"]]["cv_err"] = errors(case["result"](cv_out), case["expected"])
        rows[case["name"]]["wq_err"] = errors(case["result"](wq_out), case["expected"])
        largest_difference = max(largest_difference, int(np.abs(cv_out.astype(int) - wq_out.astype(int)).max()))
    os.sched_setaffinity(0, set(cores))
    # Python threads, one thread each inside the libraries, on every core.
    n_py = args.python_threads
    for case in cases if n_py else ():
        rows[case["name"]]["python threads"] = python_threads_ms(case, n_py, max(1, args.batch * args.rounds // 20))
    cv2.setNumThreads(default_threads)

    counts = count_instructions(args.jobs) if args.count else None

    def err_text(e):
        return f"{e[0]:.0f} / {100 * e[1]:.1f} %"

    lines = [
        f"1920x1080, ms a call into preallocated arrays (`dst=` / `out=`), median of {args.rounds} batches of "
        f"{args.batch}; one thread: `cv2.setNumThreads(1)` and `threads=1` on core {core}; defaults: OpenCV's "
        f"{default_threads} threads and `threads=0` on {len(cores)} cores. Error: largest difference from the "
        "double-precision formula / share of samples exactly equal to it (YCbCr sources in video range)."
        + (" Instructions: callgrind's count inside `cv::cvtColor` and `wqcsc_convert` for one call on one "
           "thread (the same whatever the machine's load)." if counts else ""),
        "",
        "| conversion | OpenCV 1 thread | wqcsc 1 thread | ratio | OpenCV default | wqcsc default | ratio "
        "| OpenCV error | wqcsc error |" + (" instructions a pixel, OpenCV / wqcsc |" if counts else ""),
        "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |" + (" ---: |" if counts else ""),
    ]
    for i, case in enumerate(cases):
        r = rows[case["name"]]
        (c1, w1), (cd, wd) = r["one"], r["default"]
        count = f" {counts[i, 'cv']:.2f} / {counts[i, 'wq']:.2f} |" if counts else ""
        lines.append(f"| {case['name']} (`{cv_name(case['cv'])}`) | {c1:.3f} | {w1:.3f} | {w1 / c1:.2f}x "
                     f"| {cd:.3f} | {wd:.3f} | {wd / cd:.2f}x | {err_text(r['cv_err'])} | {err_text(r['wq_err'])} |"
                     + count)
    if n_py:
        lines += [
            "",
            f"From {n_py} Python threads at once, each converting its own frames on its own thread only "
            "(`cv2.setNumThreads(1)`, `threads=1`), ms a frame (the wall time over all frames):",
            "",
            "| conversion | OpenCV | wqcsc | ratio |",
            "| --- | ---: | ---: | ---: |",
        ]
        for case in cases:
            c, w = rows[case["name"]]["python threads"]
            lines.append(f"| {case['name']} | {c:.3f} | {w:.3f} | {w / c:.2f}x |")
    lines += [
        "",
        f"OpenCV's Y fitted over random RGB: {fit[0]:.4f} R + {fit[1]:.4f} G + {fit[2]:.4f} B + {fit[3]:.2f} "
        f"(limited-range BT.601: 0.2568 R + 0.5041 G + 0.0979 B + 16); the two libraries' outputs differ by at "
        f"most {largest_difference}. wqcsc options: `matrix=\"bt601\", range=\"limited\", chroma=\"topleft\"`.",
        "",
        f"Run {datetime.date.today().isoformat()} on {cpu_name()} ({platform.machine()}, kernels "
        f"`{wqcsc.kernels()}`), OpenCV {cv2.__version__}, numpy {np.__version__}, Python "
        f"{platform.python_version()}, libwqcore_csc {wqcsc.version()}.",
    ]
    table = "\n".join(lines)
    print(table)
    if args.write_docs and not args.smoke:
        write_docs(table)


def cv_name(code):
    for name in dir(cv2):
        if name.startswith("COLOR_") and getattr(cv2, name) == code and "YUV" in name:
            return name
    return str(code)


def cpu_name():
    try:
        with open("/proc/cpuinfo") as f:
            m = re.search(r"^model name\s*:\s*(.+)$", f.read(), re.M)
            return m.group(1).strip() if m else platform.processor()
    except OSError:
        return platform.processor()


def write_docs(table):
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "python.md")
    with open(path) as f:
        text = f.read()
    begin, end = "<!-- opencv-table: begin (bench/python/opencv_compare.py --write-docs) -->", "<!-- opencv-table: end -->"
    i, j = text.index(begin) + len(begin), text.index(end)
    with open(path, "w") as f:
        f.write(text[:i] + "\n" + table + "\n" + text[j:])
    print(f"written into {os.path.relpath(path)}", file=sys.stderr)


if __name__ == "__main__":
    main()
