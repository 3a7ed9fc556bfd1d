#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""The colour options' speed table (bench/colour_tables.sh).

    colour_tables.py <bench.json> <counts.txt>

bench.json: wqcsc_bench's --benchmark_out of the colour_* rows with
repetitions; counts.txt: lines "<workload> ours|libyuv <instructions>" for
one 1920x1080 conversion under callgrind. Per row: the median time with the
fastest repetition in brackets, ours / libyuv (medians), instructions per
pixel of both sides, and ours against the default options' instructions
for the same formats (for averaged chroma: against the same range with
top-left chroma).
"""
import sys

from bench_json import repetitions

PIXELS = 1920 * 1080
PAIRS = ["rgba_to_i420", "bgra_to_i420", "bgra_to_nv12", "i420_to_rgba", "i420_to_bgra", "nv12_to_bgra",
         "i420_to_rgb24", "rgba_to_i444", "bgra_to_i444", "i444_to_rgba", "i444_to_bgra"]
VARIANTS = ["default", "avg", "bt601l", "bt601l_avg", "bt709f", "bt709l", "bt2020l"]
LABEL = {"default": "default (BT.601 full)", "avg": "BT.601 full, average", "bt601l": "BT.601 limited",
         "bt601l_avg": "BT.601 limited, average", "bt709f": "BT.709 full", "bt709l": "BT.709 limited",
         "bt2020l": "BT.2020 limited"}
# Averaged chroma against the same matrix and range with top-left chroma.
BASE = {"avg": "default", "bt601l_avg": "bt601l"}
PEER = {("rgba_to_i420", "bt601l_avg"): "ABGRToI420", ("bgra_to_i420", "bt601l_avg"): "ARGBToI420",
        ("bgra_to_nv12", "bt601l_avg"): "ARGBToNV12", ("i420_to_rgba", "bt601l"): "I420ToABGR",
        ("i420_to_rgba", "bt709l"): "H420ToABGR", ("i420_to_bgra", "bt601l"): "I420ToARGB",
        ("i420_to_bgra", "bt709l"): "H420ToARGB", ("i420_to_bgra", "bt2020l"): "U420ToARGB",
        ("nv12_to_bgra", "bt601l"): "NV12ToARGBMatrix (I601)", ("nv12_to_bgra", "bt709l"): "NV12ToARGBMatrix (H709)",
        ("i420_to_rgb24", "bt601l"): "I420ToRAW", ("i420_to_rgb24", "bt709l"): "H420ToRAW",
        ("bgra_to_i444", "bt601l"): "ARGBToI444", ("i444_to_rgba", "bt601l"): "I444ToABGR",
        ("i444_to_bgra", "bt601l"): "I444ToARGB", ("i444_to_rgba", "bt709l"): "I444ToARGBMatrix (H709, Cb Cr swapped)",
        ("i444_to_bgra", "bt709l"): "I444ToARGBMatrix (H709)"}


def times(path):
    """{(workload, kind): (median ms, min ms)}."""
    return {k: (m, v[0]) for k, (m, v) in repetitions(path, "colour_", 2).items()}


def counts(path):
    out = {}
    with open(path) as f:
        for line in f:
            p = line.split()
            if len(p) == 3 and p[2].isdigit():
                out[(p[0], p[1])] = int(p[2]) / PIXELS
    return out


def main():
    t = times(sys.argv[1])
    ir = counts(sys.argv[2])
    print("Single thread, 1920x1080: ms as the median of the repetitions (the fastest in brackets); ours / libyuv "
          "as the ratio of the medians; instructions per pixel under callgrind; the last column: ours against the "
          "default options for the same formats (averaged chroma: against top-left chroma of the same range).\n")
    print("| conversion | options | libyuv function | libyuv ms | ours ms | ours / libyuv | instr/px libyuv "
          "| instr/px ours | ours / default instr |")
    print("| --- | --- | --- | ---: | ---: | ---: | ---: | ---: | ---: |")
    for pair in PAIRS:
        for v in VARIANTS:
            name = f"colour_{pair}_{v}"
            ours = t.get((name, "ours"))
            if ours is None:
                continue
            lib = t.get((name, "libyuv"))
            cells = [pair.replace("_to_", " -> ").upper(), LABEL[v], PEER.get((pair, v), "-")]
            cells.append(f"{lib[0]:.3f} ({lib[1]:.3f})" if lib else "-")
            cells.append(f"{ours[0]:.3f} ({ours[1]:.3f})")
            cells.append(f"{ours[0] / lib[0]:.2f}" if lib else "-")
            li, oi = ir.get((name, "libyuv")), ir.get((name, "ours"))
            cells.append(f"{li:.2f}" if li is not None else "-")
            cells.append(f"{oi:.2f}" if oi is not None else "-")
            base = ir.get((f"colour_{pair}_{BASE.get(v, 'default')}", "ours"))
            if v == "default" or oi is None or base is None:
                cells.append("-")
            else:
                cells.append(f"{oi / base:.2f}" + (" (vs top-left)" if v in BASE else ""))
            print("| " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
