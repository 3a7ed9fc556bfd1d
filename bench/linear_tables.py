#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""The docs tables of linear chroma upsampling's speed from one run:
    bench/linear_tables.py <build dir> [core] [repetitions]
runs wqcsc_formats_bench's YCbCr to BGRA rows pinned to one core (default
14) with repetitions (default 9) and prints median times of this library's
linear rows beside libyuv's bilinear filter calls (its nearest call for
NV12, which has no filter) and beside this library's nearest rows; then
counts one conversion of each under callgrind (wqcsc_linear_count, pinned
too) and prints instructions per pixel against the nearest conversions of
the same matrix and range and against libyuv."""
import json
import re
import subprocess
import sys
import tempfile
from collections import defaultdict

build = sys.argv[1]
core = sys.argv[2] if len(sys.argv) > 2 else "14"
reps = sys.argv[3] if len(sys.argv) > 3 else "9"

with tempfile.NamedTemporaryFile(suffix=".json") as out:
    subprocess.run(["taskset", "-c", core, f"{build}/bench/wqcsc_formats_bench",
                    "--benchmark_filter=(I420|I422|NV12)->BGRA", f"--benchmark_repetitions={reps}",
                    "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.1",
                    f"--benchmark_out={out.name}", "--benchmark_out_format=json"],
                   check=True, stdout=subprocess.DEVNULL)
    data = json.load(open(out.name))

med = defaultdict(dict)
for b in data["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    who, name = b["run_name"].split("/", 1)
    name = name.rsplit("/real_time", 1)[0]
    med[name][who] = b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[b["time_unit"]]

PEER = {"I420": "I420ToARGBMatrixFilter", "I422": "I422ToARGBMatrixFilter", "NV12": "NV12ToARGBMatrix (nearest)"}
print(f"1920x1080 to BGRA, one thread, pinned to core {core}; median of {reps} runs (ms). Goal: at most 0.8x "
      "libyuv.\n")
print("| Conversion | This library | libyuv | libyuv call | / libyuv | nearest (ours) | / nearest |")
print("|---|---:|---:|---|---:|---:|---:|")
for name, t in med.items():
    if "linear" not in name or "ours" not in t:
        continue
    nearest = med.get(re.sub(r" linear.*", "", name), {}).get("ours")
    ours, peer = t["ours"], t.get("libyuv")
    cells = [f"{ours:.3f}", f"{peer:.3f}" if peer else "–", PEER[name[:4]],
             f"{ours / peer:.2f}" if peer else "–", f"{nearest:.3f}" if nearest else "–",
             f"{ours / nearest:.2f}" if nearest else "–"]
    print(f"| {name} | " + " | ".join(cells) + " |")


def count(workload, kind):
    r = subprocess.run(["taskset", "-c", core, "valgrind", "--tool=callgrind", "--collect-atstart=no",
                        "--callgrind-out-file=/dev/null", f"{build}/bench/wqcsc_linear_count", workload, kind],
                       capture_output=True, text=True)
    m = re.search(r"Collected : (\d+)", r.stderr)
    return int(m.group(1)) / (1920 * 1080) if r.returncode == 0 and m else None


rows = [("I420 centre", "i420_linear_center", "i420_nearest"),
        ("I420 left, BT.709 limited", "i420_linear_left_bt709l", "i420_nearest_bt709l"),
        ("I420 top-left", "i420_linear_topleft", "i420_nearest"),
        ("I422 centre", "i422_linear_center", "i422_nearest"),
        ("I422 left, BT.709 limited", "i422_linear_left_bt709l", "i422_nearest_bt709l"),
        ("NV12 centre", "nv12_linear_center", "nv12_nearest"),
        ("NV12 left, BT.709 limited", "nv12_linear_left_bt709l", "nv12_nearest_bt709l"),
        ("YUYV left, BT.709 limited", "yuyv_linear_left_bt709l", "yuyv_nearest_bt709l")]
print("\nInstructions per pixel of one conversion (callgrind), linear against this library's nearest conversion "
      "of the same matrix and range (goal: at most 1.5x) and against libyuv's call of the table above (YUYV: "
      "its nearest YUY2ToARGB, limited BT.601):\n")
print("| Linear, to BGRA | This library | nearest (ours) | / nearest | libyuv | / libyuv |")
print("|---|---:|---:|---:|---:|---:|")
for label, linear, nearest in rows:
    a, n, p = count(linear, "ours"), count(nearest, "ours"), count(linear, "libyuv")
    cells = [f"{a:.2f}", f"{n:.2f}", f"{a / n:.2f}", f"{p:.2f}" if p else "–", f"{a / p:.2f}" if p else "–"]
    print(f"| {label} | " + " | ".join(cells) + " |")
