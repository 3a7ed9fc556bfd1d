#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Prints the ARM benchmark's tables (Markdown) from bench/arm/run.sh's files.

  table.py <contenders> <counts> <mca> <size>...
  table.py --colour <contenders> <counts> <mca> <size>
  table.py --formats <contenders> <counts> <mca> <size>

--colour: one table of the colour workloads ("<workload>@<combination>"),
every build of ours as a column (both architectures), libyuv's figure of
the architecture beside each of ours where it has the conversion.

--formats: the same for the formats' rows ("fmt:<row>", in the order run),
libyuv's figure in brackets where the row has a libyuv call of its own
(bench/formats_table.py puts these counts into docs/formats.md's table).

contenders: "<tag> <arch> <contender> <label...>" per column
counts:     "<tag> <contender> <workload> <WxH> <runs> <instructions|NA>"
mca:        "<tag> <contender> <workload> <cpu> <cycles per pixel> <covered fraction>"
"""
import os
import sys
from collections import defaultdict

WORKLOADS = ["rgba_to_nv12", "rgba_to_nv21", "i420_to_rgba", "nv12_to_rgba", "nv21_to_rgba",
             "bgra_to_nv12", "rgb24_to_nv12", "nv12_to_bgra", "i420_to_rgb24", "bgra_to_i444", "i444_to_bgra"]
ARCHES = [("armv7", "ARMv7 (AArch32, Thumb-2, NEON)"), ("aarch64", "AArch64")]


def read_lines(path):
    with open(path) as f:
        return [line.split() for line in f if line.strip()]


COMBINATIONS = [("default", "default"), ("bt601l", "bt601 limited"), ("bt709l", "bt709 limited"),
                ("bt2020l", "bt2020 limited"), ("bt709f", "bt709 full"), ("avg601l", "average bt601 limited"),
                ("avg709l", "average bt709 limited"), ("left601l", "left bt601 limited"),
                ("left709l", "left bt709 limited"), ("linear", "linear centre"),
                ("linear709l", "linear left bt709 limited")]
COLOUR_WORKLOADS = ["rgba_to_nv12", "rgba_to_i420", "bgra_to_i420", "i420_to_rgba", "i420_to_bgra", "nv12_to_bgra",
                    "i420_to_rgb24", "bgra_to_i444", "i444_to_bgra"]


def colour_table(contenders_file, counts_file, size):
    cols = []  # (tag, arch, label) of ours
    peers = {}  # arch -> tag of libyuv
    for tag, arch, contender, *label in read_lines(contenders_file):
        if contender == "ours":
            cols.append((tag, arch, f"{'ARMv7' if arch == 'armv7' else 'AArch64'} {' '.join(label[1:])}"))
        elif contender == "libyuv":
            peers[arch] = tag
    counts = {}
    for tag, contender, wl, sz, runs, n in read_lines(counts_file):
        counts[(tag, contender, wl, sz, int(runs))] = None if n == "NA" else int(n)
    w, h = map(int, size.split("x"))

    def per_pixel(tag, contender, wl):
        one, two = counts.get((tag, contender, wl, size, 1)), counts.get((tag, contender, wl, size, 2))
        return None if one is None or two is None else (two - one) / (w * h)

    print(f"\nInstructions per pixel, one conversion at {size} (counted under qemu); in brackets: libyuv's "
          "limited-range call for the same conversion on that architecture:\n")
    print("| workload | combination | " + " | ".join(c[2] for c in cols) + " |")
    print("|---|---|" + "---:|" * len(cols))
    for wl in COLOUR_WORKLOADS:
        for combo, name in COMBINATIONS:
            key = f"{wl}@{combo}"
            cells = []
            for tag, arch, _ in cols:
                v = per_pixel(tag, "ours", key)
                cell = "–" if v is None else f"{v:.2f}"
                p = per_pixel(peers[arch], "libyuv", key) if arch in peers else None
                if p is not None:
                    cell += f" ({p:.2f})"
                cells.append(cell)
            if all(c == "–" for c in cells):
                continue
            print(f"| {wl} | {name} | " + " | ".join(cells) + " |")
    print("\n–: no such conversion (averaged chroma is a forward option). Linear rows: libyuv's "
          "I420ToARGBMatrixFilter with kFilterBilinear (JPEG or H709 constants); for NV12, which has no filter "
          "call, its nearest NV12ToARGBMatrix.")


def formats_table(contenders_file, counts_file, size):
    cols = [(tag, arch, f"{'ARMv7' if arch == 'armv7' else 'AArch64'} {' '.join(label[1:])}")
            for tag, arch, contender, *label in read_lines(contenders_file) if contender == "ours"]
    peers = {arch: tag for tag, arch, contender, *_ in read_lines(contenders_file) if contender == "libyuv"}
    counts, rows = {}, []
    for tag, contender, wl, sz, runs, n in read_lines(counts_file):
        counts[(tag, contender, wl, sz, int(runs))] = None if n == "NA" else int(n)
        if wl not in rows:
            rows.append(wl)
    # the rows in the harness's order, which run.sh keeps beside the counts
    listed = os.path.join(os.path.dirname(counts_file), "formats.txt")
    if os.path.exists(listed):
        rows = [wl for wl, *_ in read_lines(listed) if wl in rows]
    w, h = map(int, size.split("x"))

    def per_pixel(tag, contender, wl):
        one, two = counts.get((tag, contender, wl, size, 1)), counts.get((tag, contender, wl, size, 2))
        return None if one is None or two is None else (two - one) / (w * h)

    print(f"\nInstructions per pixel, one conversion at {size} (counted under qemu); in brackets: libyuv's "
          "call for the row on that architecture:\n")
    print("| row | " + " | ".join(c[2] for c in cols) + " |")
    print("|---|" + "---:|" * len(cols))
    for wl in rows:
        cells = []
        for tag, arch, _ in cols:
            v = per_pixel(tag, "ours", wl)
            cell = "–" if v is None else f"{v:.2f}"
            p = per_pixel(peers[arch], "libyuv", wl) if arch in peers else None
            if p is not None:
                cell += f" ({p:.2f})"
            cells.append(cell)
        print(f"| {wl[4:]} | " + " | ".join(cells) + " |")


def main():
    if sys.argv[1] == "--formats":
        contenders_file, counts_file, _mca, size = sys.argv[2:6]
        formats_table(contenders_file, counts_file, size)
        return
    if sys.argv[1] == "--colour":
        contenders_file, counts_file, _mca, size = sys.argv[2:6]
        colour_table(contenders_file, counts_file, size)
        return
    contenders_file, counts_file, mca_file, *sizes = sys.argv[1:]
    columns = defaultdict(list)  # arch -> [(tag, contender, label)]
    for tag, arch, contender, *label in read_lines(contenders_file):
        columns[arch].append((tag, contender, " ".join(label)))
    counts = {}
    for tag, contender, wl, size, runs, n in read_lines(counts_file):
        counts[(tag, contender, wl, size, int(runs))] = None if n == "NA" else int(n)
    mca = defaultdict(dict)  # (tag, contender, wl) -> cpu -> cycles/px
    cpus = defaultdict(list)  # arch -> cpus in order
    for tag, contender, wl, cpu, cycles, covered in read_lines(mca_file):
        mca[(tag, contender, wl)][cpu] = (float(cycles), float(covered))
        arch = next(a for a, cols in columns.items() if any(c[0] == tag for c in cols))
        if cpu not in cpus[arch]:
            cpus[arch].append(cpu)

    def per_pixel(tag, contender, wl, size):
        one, two = counts.get((tag, contender, wl, size, 1)), counts.get((tag, contender, wl, size, 2))
        if one is None or two is None:
            return None
        w, h = map(int, size.split("x"))
        return (two - one) / (w * h)

    def table(title, arch, cell, note=lambda t, c, wl: ""):
        # columns without a single figure (not run) are left out
        cols = [c for c in columns[arch] if any(cell(c[0], c[1], wl) is not None for wl in WORKLOADS)]
        if not cols:
            return
        print(f"\n{title}\n")
        print("| workload | " + " | ".join(c[2] for c in cols) + " |")
        print("|---|" + "---:|" * len(cols))
        for wl in WORKLOADS:
            values = [cell(tag, contender, wl) for tag, contender, _ in cols]
            present = [v for v in values if v is not None]
            if not present:
                continue
            best = min(present) if present else None
            text = []
            for (tag, contender, _), v in zip(cols, values):
                if v is None:
                    text.append("–")
                else:
                    s = f"{v:.2f}"
                    text.append((f"**{s}**" if v == best and len(present) > 1 else s) + note(tag, contender, wl))
            print(f"| {wl} | " + " | ".join(text) + " |")

    for arch, name in ARCHES:
        if not columns[arch]:
            continue
        print(f"\n### {name}")
        for size in sizes:
            table(f"Instructions per pixel, one conversion at {size} (counted under qemu):", arch,
                  lambda t, c, wl, size=size: per_pixel(t, c, wl, size))
        for cpu in cpus[arch]:
            table(f"llvm-mca -mcpu={cpu} (a model, not a measurement): cycles per image pixel in the hot loops at "
                  f"{sizes[0]} (in brackets: the share of the executed instructions those loops hold):", arch,
                  lambda t, c, wl, cpu=cpu: mca.get((t, c, wl), {}).get(cpu, (None,))[0],
                  lambda t, c, wl, cpu=cpu: f" ({mca[(t, c, wl)][cpu][1]:.0%})")
    print("\nBold: the fewest in the row. –: the contender has no such conversion.")
    if any(c[1] == "libjpeg-turbo" for cols in columns.values() for c in cols):
        print("libjpeg-turbo's RGBA→NV12/NV21 figures are its tjEncodeYUV3 to planar I420 (chroma averaged over 2×2).")
    if any(c[1] == "libyuv" for cols in columns.values() for c in cols):
        print("libyuv's bgra_to_i444 is ARGBToI444, its only RGB to I444 (BT.601 limited range); i444_to_bgra is "
              "I444ToARGBMatrix with kYuvJPEGConstants.")


if __name__ == "__main__":
    main()
