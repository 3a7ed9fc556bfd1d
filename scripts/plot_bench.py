#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Throughput against image size from Google Benchmark JSON output.

    build/bench/wqcsc_bench --benchmark_format=json --benchmark_out=bench.json
    python3 scripts/plot_bench.py bench.json -o docs/throughput.svg -t docs/throughput.md

Reads the standard JSON of Google Benchmark (--benchmark_format=json or
--benchmark_out): {"context": {...}, "benchmarks": [{"name", "run_type",
"aggregate_name", "real_time", "time_unit", "bytes_per_second", ...}]}.

A benchmark's name is "<family>/<arg>/<arg>..."; arguments may be named
("width:1920"). The image size in pixels comes from a "pixels" counter if
the benchmark sets one, else from the first two numeric arguments (width and
height, or one "WxH" argument), else from a single numeric argument (a pixel count). Throughput is
pixels per second of wall time (real_time), shown in Mpx/s; bytes_per_second
goes into the table when the benchmark reports it. With repetitions, the
median aggregate is used (else the mean, else the plain runs).

Writes a Markdown table (to -t, or to stdout) and a plot (-o): an SVG or PNG
drawn with matplotlib when it is importable (Debian: python3-matplotlib),
otherwise an SVG drawn by this script. --svg forces the script's own SVG.
"""
import argparse
import json
import math
import re
import sys
from collections import OrderedDict

TIME_UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
COLOURS = ["#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd", "#8c564b", "#e377c2", "#17becf", "#7f7f7f",
           "#bcbd22"]


def parse_name(name):
    """(family, [numeric args], label suffix) of a benchmark name."""
    parts = name.split("/")
    family, numbers, extra = parts[0], [], []
    for part in parts[1:]:
        size = re.fullmatch(r"(\d+)x(\d+)", part)
        if size:  # "1920x1080": width and height
            numbers.extend(int(v) for v in size.groups())
            continue
        key, _, value = part.rpartition(":")
        if re.fullmatch(r"\d+", value) and key in ("", "width", "w", "height", "h", "pixels", "size", "n"):
            numbers.append(int(value))
        elif part in ("real_time", "process_time", "manual_time") or part.startswith(("min_time:", "repeats:",
                                                                                     "iterations:")):
            continue
        else:
            extra.append(part)  # e.g. threads:4 or a named variant: a curve of its own
    return family + ("/" + "/".join(extra) if extra else ""), numbers


def load(paths):
    """{series: [(pixels, seconds, bytes_per_second or None, width, height)]} sorted by pixels."""
    runs = []
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        runs.extend(data.get("benchmarks", []))
    # Prefer the median, then the mean aggregate, of repeated runs.
    chosen = OrderedDict()
    rank = {"median": 0, "mean": 1, None: 2}
    for b in runs:
        if b.get("error_occurred"):
            continue
        agg = b.get("aggregate_name") if b.get("run_type") == "aggregate" else None
        if agg not in rank:
            continue  # stddev, cv, ...
        key = b.get("run_name", b["name"])
        if key not in chosen or rank[agg] < chosen[key][0]:
            chosen[key] = (rank[agg], b)
    series = OrderedDict()
    for key, (_, b) in chosen.items():
        label, numbers = parse_name(key)
        width = height = None
        if len(numbers) >= 2:
            width, height = numbers[0], numbers[1]
        if "pixels" in b:
            pixels = float(b["pixels"])
        elif width:
            pixels = float(width * height)
        elif len(numbers) == 1:
            pixels = float(numbers[0])
        else:
            continue
        seconds = float(b["real_time"]) * TIME_UNITS.get(b.get("time_unit", "ns"), 1e-9)
        if seconds <= 0 or pixels <= 0:
            continue
        series.setdefault(label, []).append((pixels, seconds, b.get("bytes_per_second"), width, height))
    for points in series.values():
        points.sort()
    return series


def mpx(pixels, seconds):
    return pixels / seconds / 1e6


def table(series):
    lines = ["| Benchmark | Image | Time | Mpx/s | MB/s |", "|---|---:|---:|---:|---:|"]
    for label, points in series.items():
        for pixels, seconds, bps, w, h in points:
            size = "%dx%d" % (w, h) if w else "%d px" % pixels
            t = "%.3f ms" % (seconds * 1e3) if seconds >= 1e-4 else "%.1f us" % (seconds * 1e6)
            lines.append("| %s | %s | %s | %.0f | %s |" % (label, size, t, mpx(pixels, seconds),
                                                           "%.0f" % (bps / 1e6) if bps else "-"))
    return "\n".join(lines) + "\n"


def nice_ticks(top, count=5):
    step = 10 ** math.floor(math.log10(top / count))
    for m in (1, 2, 2.5, 5, 10):
        if top / (step * m) <= count:
            step *= m
            break
    return [i * step for i in range(int(top / step) + 2) if i * step <= top * 1.0001 or i == 0]


def svg_plot(series, path, title):
    W, H, left, right, top, bottom = 820, 480, 70, 230, 40, 60
    pw, ph = W - left - right, H - top - bottom
    xs = [p[0] for pts in series.values() for p in pts]
    ys = [mpx(p[0], p[1]) for pts in series.values() for p in pts]
    x0, x1 = math.log10(min(xs)), math.log10(max(xs))
    if x1 - x0 < 1e-9:
        x0, x1 = x0 - 0.5, x1 + 0.5
    pad = (x1 - x0) * 0.04  # keep the end points off the frame
    x0, x1 = x0 - pad, x1 + pad
    ymax = max(ys) * 1.1
    yt = nice_ticks(ymax)
    ymax = max(ymax, yt[-1])
    X = lambda v: left + (math.log10(v) - x0) / (x1 - x0) * pw
    Y = lambda v: top + ph - v / ymax * ph
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
           'font-family="sans-serif" font-size="12">' % (W, H, W, H),
           '<rect width="100%" height="100%" fill="white"/>',
           '<text x="%d" y="22" font-size="15" text-anchor="middle">%s</text>' % (left + pw / 2, escape(title))]
    for v in yt:
        out.append('<line x1="%d" y1="%.1f" x2="%d" y2="%.1f" stroke="#ddd"/>' % (left, Y(v), left + pw, Y(v)))
        out.append('<text x="%d" y="%.1f" text-anchor="end">%g</text>' % (left - 6, Y(v) + 4, v))
    for e in range(math.floor(x0), math.ceil(x1) + 1):
        for m in (1, 2, 5):
            v = m * 10 ** e
            if x0 - 1e-9 <= math.log10(v) <= x1 + 1e-9:
                out.append('<line x1="%.1f" y1="%d" x2="%.1f" y2="%d" stroke="#ddd"/>' % (X(v), top, X(v), top + ph))
                out.append('<text x="%.1f" y="%d" text-anchor="middle">%s</text>' % (X(v), top + ph + 16,
                                                                                   si(v)))
    out.append('<rect x="%d" y="%d" width="%d" height="%d" fill="none" stroke="black"/>' % (left, top, pw, ph))
    out.append('<text x="%d" y="%d" text-anchor="middle">image size (pixels, log scale)</text>'
               % (left + pw / 2, H - 18))
    out.append('<text transform="translate(18 %d) rotate(-90)" text-anchor="middle">throughput (Mpx/s)</text>'
               % (top + ph / 2))
    for i, (label, points) in enumerate(series.items()):
        c = COLOURS[i % len(COLOURS)]
        pts = " ".join("%.1f,%.1f" % (X(p[0]), Y(mpx(p[0], p[1]))) for p in points)
        out.append('<polyline points="%s" fill="none" stroke="%s" stroke-width="2"/>' % (pts, c))
        for p in points:
            out.append('<circle cx="%.1f" cy="%.1f" r="3" fill="%s"/>' % (X(p[0]), Y(mpx(p[0], p[1])), c))
        ly = top + 10 + 18 * i
        out.append('<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="%s" stroke-width="2"/>'
                   % (left + pw + 12, ly, left + pw + 32, ly, c))
        out.append('<text x="%d" y="%d">%s</text>' % (left + pw + 38, ly + 4, escape(label)))
    out.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def matplotlib_plot(series, path, title):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    fig, ax = plt.subplots(figsize=(9, 5))
    for label, points in series.items():
        ax.plot([p[0] for p in points], [mpx(p[0], p[1]) for p in points], marker="o", label=label)
    ax.set_xscale("log")
    ax.set_xlabel("image size (pixels, log scale)")
    ax.set_ylabel("throughput (Mpx/s)")
    ax.set_ylim(bottom=0)
    ax.set_title(title)
    ax.grid(True, which="both", alpha=0.3)
    ax.legend(fontsize=8, loc="center left", bbox_to_anchor=(1.0, 0.5))
    fig.tight_layout()
    fig.savefig(path)


def si(v):
    for div, suffix in ((1e6, "M"), (1e3, "k")):
        if v >= div:
            return "%g%s" % (v / div, suffix)
    return "%g" % v


def escape(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("json", nargs="+", help="Google Benchmark JSON file(s)")
    ap.add_argument("-o", "--plot", help="plot file (.svg, or .png with matplotlib)")
    ap.add_argument("-t", "--table", help="Markdown table file (default: stdout)")
    ap.add_argument("--filter", help="only series (names without the size) matching this regular expression")
    ap.add_argument("--svg", action="store_true", help="draw the SVG without matplotlib")
    ap.add_argument("--title", default="wqcore_csc throughput against image size")
    args = ap.parse_args()

    series = load(args.json)
    if args.filter:
        series = OrderedDict((k, v) for k, v in series.items() if re.search(args.filter, k))
    if not series:
        sys.exit("plot_bench: no benchmark with an image size found (name args WxH or a 'pixels' counter)")
    text = table(series)
    if args.table:
        with open(args.table, "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)
    if args.plot:
        use_mpl = not args.svg
        if use_mpl:
            try:
                import matplotlib  # noqa: F401
            except ImportError:
                use_mpl = False
        if not use_mpl and not args.plot.endswith(".svg"):
            sys.exit("plot_bench: without matplotlib only .svg plots can be drawn")
        (matplotlib_plot if use_mpl else svg_plot)(series, args.plot, args.title)
        print("plot_bench: wrote %s (%s)" % (args.plot, "matplotlib" if use_mpl else "own SVG"), file=sys.stderr)


if __name__ == "__main__":
    main()
