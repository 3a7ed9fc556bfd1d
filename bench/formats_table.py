#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""The docs table of the new formats from one run of wqcsc_formats_bench:
    bench/formats_table.py <build dir> [core] [repetitions]
runs the benchmark pinned to one core (default 13) with repetitions
(default 9), and prints a Markdown table of median times with this
library's time over libyuv's and over a memcpy of the same bytes."""
import json
import subprocess
import sys
import tempfile
from collections import defaultdict

build = sys.argv[1]
core = sys.argv[2] if len(sys.argv) > 2 else "13"
reps = sys.argv[3] if len(sys.argv) > 3 else "9"

with tempfile.NamedTemporaryFile(suffix=".json") as out:
    subprocess.run(["taskset", "-c", core, f"{build}/bench/wqcsc_formats_bench", f"--benchmark_repetitions={reps}",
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

print(f"1920x1080, one thread, pinned to core {core}; median of {reps} runs (ms).\n")
print("| Conversion | This library | libyuv | memcpy | / libyuv | / memcpy |")
print("|---|---:|---:|---:|---:|---:|")
base = {}
for name, t in med.items():
    base.setdefault(name.split(" ")[0], t)
for name, t in med.items():
    ours = t.get("ours")
    peer = t.get("libyuv") or (med.get(name.split(" ")[0], {}).get("libyuv") if " " in name else None)
    floor = t.get("memcpy")
    cell = lambda v: f"{v:.3f}" if v else ""
    ratio = lambda a, b: f"{a / b:.2f}" if a and b else ""
    print(f"| {name} | {cell(ours)} | {cell(peer)} | {cell(floor)} | {ratio(ours, peer)} | {ratio(ours, floor)} |")
print("\nlibyuv's row for a variant of ours (\"limited\", \"average\") is its one function for that direction "
      "(the same as the first row's).")
