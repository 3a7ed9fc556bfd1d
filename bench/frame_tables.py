#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Markdown tables of the frame-interface measurements (bench/frame_tables.sh).

    frame_tables.py <bench.json> [<counts.txt> [<rows.json>]]

bench.json: wqcsc_bench's --benchmark_out of the frame_* rows with
repetitions (medians are used); counts.txt: bench/count_instructions.sh's
output for the frame workloads; rows.json: a run of its own for the padded
and bottom-up table (else bench.json's rows are used). The instruction columns: libyuv, ours with
plain stores (what frames within the last-level cache get) and with
streaming stores.
"""
import sys

from bench_json import repetitions

ORDER = ["frame_bgra_to_nv12", "frame_bgra_to_i420", "frame_rgb24_to_nv12", "frame_rgb24_to_i420",
         "frame_bgr24_to_nv12", "frame_bgr24_to_i420", "frame_rgba_to_nv12", "frame_nv12_to_bgra",
         "frame_nv12_to_rgb24", "frame_nv12_to_bgr24", "frame_nv21_to_rgb24", "frame_nv21_to_bgr24",
         "frame_i420_to_bgra", "frame_i420_to_rgb24", "frame_i420_to_bgr24", "frame_bgra_to_i444",
         "frame_rgba_to_i444", "frame_i444_to_bgra", "frame_i444_to_rgba"]


def medians(path):
    """{(workload, kind, size): (median ms, min ms, max ms)}."""
    return {k: (m, v[0], v[-1]) for k, (m, v) in repetitions(path, "frame_", 3).items()}


def counts(path):
    """{(workload, kind): instructions per pixel}."""
    out = {}
    with open(path) as f:
        for line in f:
            p = line.split()
            if len(p) == 4 and p[0].startswith("frame_"):
                out[(p[0], p[1])] = float(p[3])
    return out


def main():
    t = medians(sys.argv[1])
    ir = counts(sys.argv[2]) if len(sys.argv) > 2 else {}
    rows = medians(sys.argv[3]) if len(sys.argv) > 3 else t
    sizes = {k[2] for k in t}
    size = "1920x1080" if "1920x1080" in sizes else sorted(sizes)[0]
    names = sorted({k[0] for k in t}, key=lambda n: (ORDER.index(n) if n in ORDER else len(ORDER), n))

    print(f"Single thread, {size}: medians of the repetitions (ms); ours / libyuv as the ratio of the medians "
          "and of the minimums; instructions per pixel under callgrind.\n")
    print("| conversion | libyuv ms | ours ms | ours / libyuv | (minimums) | floor ms | ours / floor "
          "| instr/px libyuv | instr/px ours | ours streaming |")
    print("| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |")
    for n in names:
        ours, lib = t.get((n, "ours", size)), t.get((n, "libyuv", size))
        floors = [t[(n, f, size)][0] for f in ("floor", "floor_nt") if (n, f, size) in t]
        floor = min(floors) if floors else None
        cells = [n.replace("frame_", "").replace("_to_", " -> ").upper()]
        cells.append(f"{lib[0]:.3f}" if lib else "-")
        cells.append(f"{ours[0]:.3f}" if ours else "-")
        cells.append(f"{ours[0] / lib[0]:.2f}" if ours and lib else "-")
        cells.append(f"{ours[1] / lib[1]:.2f}" if ours and lib else "-")
        cells.append(f"{floor:.3f}" if floor else "-")
        cells.append(f"{ours[0] / floor:.2f}" if ours and floor else "-")
        for kind in ("libyuv", "plain", "streaming"):
            v = ir.get((n, kind))
            cells.append(f"{v:.3f}" if v is not None else "-")
        print("| " + " | ".join(cells) + " |")

    for size in sorted({k[2] for k in rows if k[1].endswith("_pad128")}, key=lambda z: int(z.split("x")[0])):
        row_table(rows, names, size)


def row_table(rows, names, size):
    print(f"\nRow layouts, single thread, {size}: ms (median) and the ratio to the same side's tight rows. "
          "Bottom-up: the packed RGB frame; floor rows: the traffic floor a row at a time.\n")
    print("| conversion | side | tight ms | stride + 128 ms | ratio | bottom-up ms | ratio |")
    print("| --- | --- | ---: | ---: | ---: | ---: | ---: |")
    for n in names:
        if (n, "ours_pad128", size) not in rows:
            continue
        label = n.replace("frame_", "").replace("_to_", " -> ").upper()
        for side, tight_kind, pad_kind, flip_kind in (("ours", "ours", "ours_pad128", "ours_bottomup"),
                                                      ("libyuv", "libyuv", "libyuv_pad128", "libyuv_bottomup"),
                                                      ("floor rows", "floor_rows", None, "floor_rows_bottomup")):
            tight = rows.get((n, tight_kind, size))
            pad = rows.get((n, pad_kind, size)) if pad_kind else None
            flip = rows.get((n, flip_kind, size))
            if not tight:
                continue
            cells = [label, side, f"{tight[0]:.3f}"]
            cells += [f"{pad[0]:.3f}", f"{pad[0] / tight[0]:.3f}"] if pad else ["-", "-"]
            cells += [f"{flip[0]:.3f}", f"{flip[0] / tight[0]:.3f}"] if flip else ["-", "-"]
            print("| " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
