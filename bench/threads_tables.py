#!/usr/bin/env python3
"""The threads tables of docs/performance-x86.md from wqcsc_frame_threads' output
(bench/frame_tables.sh):

    threads_tables.py <single-pinned.txt> <single-unpinned.txt> <callers.txt>

The one-caller table: each run's threads = 1 and threads = 0 times a frame
(median, minimum) and the speed-ups of the medians and of the minimums; the
callers table: every entry point's wall times and its time against
threads = 1.
"""
import re
import sys


def parse(path):
    """(usable processors, repeats, header line of the measurement, {kind: [numbers]})."""
    rows, cpus, repeats, what = {}, None, None, ""
    with open(path) as f:
        for line in f:
            m = re.match(r"kernel set \S+, (\d+) usable processors, (\d+) repeats", line)
            if m:
                cpus, repeats = int(m.group(1)), int(m.group(2))
            elif re.match(r"\d+ callers? x|one caller x", line):
                what = line.strip()
            else:
                m = re.match(r"(wqcsc_convert threads=\d|rgba8888_to_nv12)\s+(.*)", line)
                if m:
                    rows[m.group(1)] = [float(x) for x in m.group(2).split()]
    return cpus, repeats, what, rows


def main():
    one, zero = "wqcsc_convert threads=1", "wqcsc_convert threads=0"
    runs = [("`taskset -c 0-3`", parse(sys.argv[1])), ("unpinned", parse(sys.argv[2]))]
    _, repeats, what, _ = runs[0][1]
    frames = re.search(r"x (\d+) frames", what)
    print(f"One caller, 3840x2160 RGBA -> NV12, {frames.group(1) if frames else '?'} frames a repetition, "
          f"{repeats} repetitions (ms a frame, median):\n")
    print("| run | usable processors | threads = 1 median (min) | threads = 0 median (min) "
          "| speed-up, medians | speed-up, minimums |")
    print("| --- | ---: | ---: | ---: | ---: | ---: |")
    for label, (cpus, _, _, rows) in runs:
        a, b = rows[one], rows[zero]
        print(f"| {label} | {cpus} | {a[0]:.3f} ({a[1]:.3f}) | {b[0]:.3f} ({b[1]:.3f}) | {a[0] / b[0]:.2f} "
              f"| {a[1] / b[1]:.2f} |")
    cpus, repeats, what, rows = parse(sys.argv[3])
    m = re.match(r"(\d+) callers x (\d+) frames of (\S+)", what)
    print(f"\n{m.group(1)} callers at once, each converting {m.group(2)} frames of {m.group(3)} RGBA -> NV12, "
          f"unpinned ({cpus} usable processors), {repeats} repetitions: wall time from the callers' release to "
          "the last one's end.\n")
    print("| entry point | median s | min s | max s | ms a frame per caller | time / threads = 1 |")
    print("| --- | ---: | ---: | ---: | ---: | ---: |")
    for kind, label in ((one, "`wqcsc_convert`, `threads = 1`"), (zero, "`wqcsc_convert`, `threads = 0`"),
                        ("rgba8888_to_nv12", "`rgba8888_to_nv12`")):
        r = rows[kind]
        print(f"| {label} | {r[0]:.3f} | {r[1]:.3f} | {r[2]:.3f} | {r[3]:.3f} | {r[4]:.3f} |")


if __name__ == "__main__":
    main()
