#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""docs/formats.md's speed table from one run:

    bench/formats_table.py <build dir> [--core 13] [--reps 9] [--jobs 8]
                           [--arm] [--arm-build DIR]... [--arm-size WxH]
                           [--arm-results DIR] [--libyuv-native]
                           [--results DIR] [--table-only]

The rows are bench/formats_rows.h's (wqcsc_formats_count --list). For each:
- time: wqcsc_formats_bench pinned to one core (taskset -c <core>), the
  median of <reps> repetitions of ours, libyuv and, for moves, a memcpy of
  the larger frame's bytes (1920x1080, one thread);
- x86 instructions per pixel: one conversion under callgrind
  (wqcsc_formats_count; valgrind has no AVX-512, so both sides run AVX2),
  <jobs> at a time after the timing;
- ARM instructions per pixel: bench/arm/run.sh --formats (qemu), with
  --arm (the script's own builds: ARMv7 clang with each kernel family,
  AArch64 clang) or --arm-build DIR (existing cross builds, repeatable), or
  read from an earlier run's folder with --arm-results DIR.
libyuv is timed with its AVX-512 paths masked off (MaskCpuFlags), as the
goals are set on AVX2; --libyuv-native leaves them on.
The raw figures stay in --results DIR (default <build dir>/formats-results:
time.json, x86.txt, arm/ for run.sh's folder); --table-only prints the table
again from them without measuring. The table goes to stdout, the progress
to stderr."""
import argparse
import concurrent.futures
import datetime
import json
import os
import re
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)
ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
ap.add_argument("build")
ap.add_argument("--core", default="13")
ap.add_argument("--reps", default="9")
ap.add_argument("--jobs", type=int, default=8)
ap.add_argument("--arm", action="store_true")
ap.add_argument("--arm-build", action="append", default=[])
ap.add_argument("--arm-size", default="1920x1080")
ap.add_argument("--arm-results")
ap.add_argument("--libyuv-native", action="store_true")
ap.add_argument("--results")
ap.add_argument("--table-only", action="store_true")
args = ap.parse_args()
results = args.results or os.path.join(os.path.abspath(args.build), "formats-results")
os.makedirs(results, exist_ok=True)
time_json, x86_txt = os.path.join(results, "time.json"), os.path.join(results, "x86.txt")
bench = os.path.join(args.build, "bench")
W, H = 1920, 1080


def log(*a):
    print(*a, file=sys.stderr, flush=True)


# slug, goal class, slug of the row whose libyuv call applies ("-": none), name, libyuv call
rows = []
for line in subprocess.run([f"{bench}/wqcsc_formats_count", "--list"], check=True, capture_output=True,
                           text=True).stdout.splitlines():
    slug, goal, peer, name, call = line.split("\t")
    rows.append(dict(slug=slug, goal=goal, peer=None if peer == "-" else peer, name=name, call=call))
by_name = {r["name"]: r for r in rows}

# the tree measured, named in the table's first line
commit = subprocess.run(["git", "-C", root, "log", "-1", "--format=%h"], capture_output=True, text=True).stdout.strip()
dirty = subprocess.run(["git", "-C", root, "status", "--porcelain", "--untracked-files=no"], capture_output=True,
                       text=True).stdout.strip()

# --- time ----------------------------------------------------------------
ms = {}  # (who, slug) -> median ms
if not args.table_only:
    log(f"--- timing on core {args.core}, {args.reps} repetitions")
    subprocess.run(["taskset", "-c", args.core, f"{bench}/wqcsc_formats_bench",
                    f"--benchmark_repetitions={args.reps}", "--benchmark_report_aggregates_only=true",
                    "--benchmark_min_time=0.1", f"--benchmark_out={time_json}", "--benchmark_out_format=json"]
                   + (["--libyuv-native"] if args.libyuv_native else []), check=True, stdout=subprocess.DEVNULL)
if os.path.exists(time_json):
    data = json.load(open(time_json))
    for b in data["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        who, name = b["run_name"].split("/", 1)
        name = name.rsplit("/real_time", 1)[0]
        ms[(who, by_name[name]["slug"])] = b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[b["time_unit"]]

# --- x86 instructions -------------------------------------------------------
def callgrind(slug, kind):
    r = subprocess.run(["valgrind", "--tool=callgrind", "--collect-atstart=no", "--callgrind-out-file=/dev/null",
                        f"{bench}/wqcsc_formats_count", slug, kind], capture_output=True, text=True)
    m = re.search(r"Collected : (\d+)", r.stderr)
    if r.returncode != 0 or not m:
        log(f"callgrind failed: {slug} {kind}: {r.stderr[-500:]}")
        return None
    return int(m.group(1)) / (W * H)


if not args.table_only:
    jobs = [(r["slug"], "ours") for r in rows] + [(r["slug"], "libyuv") for r in rows if r["peer"] == r["slug"]]
    log(f"--- {len(jobs)} callgrind runs, {args.jobs} at a time")
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        counted = list(zip(jobs, pool.map(lambda j: callgrind(*j), jobs)))
    with open(x86_txt, "w") as out:
        for (slug, kind), v in counted:
            if v is not None:
                out.write(f"{slug} {kind} {v}\n")
x86 = {}
if os.path.exists(x86_txt):
    for line in open(x86_txt):
        slug, kind, v = line.split()
        x86[(slug, kind)] = float(v)

# --- ARM instructions -------------------------------------------------------
arm_dir = args.arm_results or os.path.join(results, "arm")
if (args.arm or args.arm_build) and not args.table_only:
    cmd = [f"{here}/arm/run.sh", "--formats", "--sizes", args.arm_size, "--jobs", str(args.jobs), "--work", arm_dir]
    for d in args.arm_build:
        cmd += ["--build-dir", d]
    log("--- " + " ".join(cmd))
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
arm = {}  # (column, slug) -> instructions per pixel; columns v7fast v7classic v7libyuv a64 a64libyuv
arm_size = args.arm_size
# a measuring run without ARM leaves out an earlier run's ARM figures
measured_arm = args.table_only or args.arm or args.arm_build or args.arm_results
if not measured_arm or not os.path.exists(os.path.join(arm_dir, "counts.txt")):
    arm_dir = None
if arm_dir:
    columns = {}  # tag -> column
    for line in open(os.path.join(arm_dir, "contenders.txt")):
        tag, arch, contender, *label = line.split()
        if contender == "libyuv":
            columns[tag] = "v7libyuv" if arch == "armv7" else "a64libyuv"
        elif contender == "ours" and arch == "aarch64":
            columns.setdefault(tag, "a64")
        elif contender == "ours":
            columns[tag] = "v7fast" if "fast" in label else "v7classic"
    raw = {}
    for line in open(os.path.join(arm_dir, "counts.txt")):
        tag, contender, wl, size, runs, n = line.split()
        if n != "NA" and tag in columns:
            raw[(columns[tag], wl[4:], size, int(runs))] = int(n)
    sizes = {k[2] for k in raw}
    arm_size = sizes.pop() if len(sizes) == 1 else arm_size
    aw, ah = map(int, arm_size.split("x"))
    for (col, slug, size, runs), n in raw.items():
        if runs == 2 and size == arm_size and (col, slug, size, 1) in raw:
            arm[(col, slug)] = (n - raw[(col, slug, size, 1)]) / (aw * ah)

# --- the table ------------------------------------------------------------------
GOAL_TIME = {"default": 0.8, "limited": 1.1}


def goal(r):
    """'yes', 'no: <what>', '' (no goal) or '?' (a figure missing)."""
    if r["goal"] == "none":
        return "no goal"
    fails, missing = [], False
    ours = ms.get(("ours", r["slug"]))
    if r["goal"] == "move":
        floor = ms.get(("memcpy", r["slug"]))
        if ours is None or floor is None:
            missing = True
        elif ours > 1.2 * floor:
            fails.append(f"{ours / floor:.2f}× memcpy")
    else:
        peer = ms.get(("libyuv", r["peer"])) if r["peer"] else None
        if not r["peer"]:
            return "no libyuv call"
        if ours is None or peer is None:
            missing = True
        elif ours > GOAL_TIME[r["goal"]] * peer:
            fails.append(f"x86 {ours / peer:.2f}× libyuv")
    # ARM: at most libyuv's instructions (ARMv7 fast family, AArch64) for the
    # default options, where libyuv has the conversion
    options_default = r["goal"] == "default" or (r["goal"] == "move" and " " not in r["name"])
    if options_default and r["peer"] and arm_dir:
        for col, peer_col, label in [("v7fast", "v7libyuv", "ARMv7"), ("a64", "a64libyuv", "AArch64")]:
            a, b = arm.get((col, r["slug"])), arm.get((peer_col, r["peer"]))
            if a is None or b is None:
                missing = True
            elif a > b:
                fails.append(f"{label} {a / b:.2f}× libyuv")
    if fails:
        return "no: " + ", ".join(fails)
    return "?" if missing else "yes"


def f(v, digits=3):
    return "" if v is None else f"{v:.{digits}f}"


def ratio(a, b):
    return f"{a / b:.2f}" if a is not None and b else ""


run_txt = os.path.join(results, "run.txt")
if not args.table_only:
    cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
    with open(run_txt, "w") as out:
        out.write(f"Run of {datetime.date.today().isoformat()} at commit {commit}{' (modified)' if dirty else ''} "
                  f"(`bench/formats_table.py {' '.join(sys.argv[1:])}`), {cpu}. Time: 1920x1080, one thread, pinned "
                  f"to core {args.core}, median of {args.reps} repetitions, ms; libyuv "
                  f"{'as it runs on this processor' if args.libyuv_native else 'with its AVX-512 paths off'}. "
                  f"x86 instructions: callgrind, 1920x1080, AVX2 both. ARM instructions: qemu, {arm_size}, "
                  "one conversion.\n")
if os.path.exists(run_txt):
    print(open(run_txt).read())
head = ["Conversion", "libyuv call", "ours ms", "libyuv ms", "/ libyuv", "memcpy ms", "/ memcpy",
        "x86 instr/px ours", "x86 instr/px libyuv", "ARMv7 fast", "ARMv7 classic", "ARMv7 libyuv", "AArch64",
        "AArch64 libyuv", "goal"]
print("| " + " | ".join(head) + " |")
print("|---|---|" + "---:|" * (len(head) - 3) + "---|")
for r in rows:
    s, p = r["slug"], r["peer"]
    ours, peer, floor = ms.get(("ours", s)), ms.get(("libyuv", p)), ms.get(("memcpy", s))
    cells = [r["name"], r["call"] if p == s else (f"({r['call']})" if p else ""), f(ours), f(peer), ratio(ours, peer),
             f(floor), ratio(ours, floor), f(x86.get((s, "ours")), 2), f(x86.get((p, "libyuv")), 2),
             f(arm.get(("v7fast", s)), 2), f(arm.get(("v7classic", s)), 2), f(arm.get(("v7libyuv", p)), 2),
             f(arm.get(("a64", s)), 2), f(arm.get(("a64libyuv", p)), 2), goal(r)]
    print("| " + " | ".join(cells) + " |")
print("\nlibyuv call in brackets: the row is measured against the call of the row named by its first word. "
      "goal: default options at most 0.8× libyuv's time on x86 and at most libyuv's instructions on ARM "
      "(ARMv7 fast family and AArch64); limited range at most 1.1× libyuv's time; moves at most 1.2× the "
      "memcpy (and, with default options, at most libyuv's ARM instructions); other options: no goal.")
