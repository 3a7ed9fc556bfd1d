# SPDX-License-Identifier: BSD-3-Clause
"""Reading Google Benchmark's --benchmark_out JSON, for the table scripts."""
import json
from collections import defaultdict

UNIT = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def repetitions(path, prefix, key_parts):
    """{the first key_parts parts of a run name: (median ms, sorted list of the repetitions' ms)}.

    Only runs named <prefix...>/<kind>/<size>... count. The median is the
    benchmark's own aggregate where it wrote one, else the middle repetition.
    """
    with open(path) as f:
        data = json.load(f)
    runs, med = defaultdict(list), {}
    for b in data["benchmarks"]:
        parts = b["run_name"].split("/")
        if len(parts) < 3 or not parts[0].startswith(prefix):
            continue
        key = tuple(parts[:key_parts])
        ms = b["real_time"] * UNIT[b["time_unit"]]
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                med[key] = ms
        else:
            runs[key].append(ms)
    out = {}
    for key, v in runs.items():
        v.sort()
        out[key] = (med.get(key, v[len(v) // 2]), v)
    return out
