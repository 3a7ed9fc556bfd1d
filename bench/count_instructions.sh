#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Instructions per pixel of one conversion under callgrind (deterministic;
# valgrind reports no AVX-512, so both sides run AVX2 code): this library's
# single pass (for frame_* workloads the frame driver's rows) with plain and
# with streaming stores, and libyuv.
#   bench/count_instructions.sh <build dir> [width height [workload...]]
# KINDS picks the kinds (default "plain streaming libyuv"); COLOUR passes
# colour options to the frame workloads, e.g.
#   KINDS=plain COLOUR="bt709 limited average" bench/count_instructions.sh build 1920 1080 frame_bgra_to_nv12
set -euo pipefail
build=${1:?build directory}
w=${2:-1920}
h=${3:-1080}
shift $(( $# < 3 ? $# : 3 ))
count=$build/bench/wqcsc_count
old="rgba_to_nv12 rgba_to_nv21 i420_to_rgba nv12_to_rgba nv21_to_rgba rgba_to_yuv420"
frame="frame_rgba_to_nv12 frame_bgra_to_nv12 frame_bgra_to_i420 frame_rgb24_to_nv12 frame_rgb24_to_i420
  frame_bgr24_to_nv12 frame_bgr24_to_i420 frame_nv12_to_bgra frame_nv12_to_rgb24 frame_nv12_to_bgr24
  frame_nv21_to_rgb24 frame_nv21_to_bgr24 frame_i420_to_bgra frame_i420_to_rgb24 frame_i420_to_bgr24
  frame_bgra_to_i444 frame_rgba_to_i444 frame_i444_to_bgra frame_i444_to_rgba"
workloads=${*:-$old $frame}
printf '%-20s %-10s %10s %12s\n' workload kind "${w}x${h}" instr/pixel
for wl in $workloads; do
  for kind in ${KINDS:-plain streaming libyuv}; do
    out=$(mktemp)
    if valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=/dev/null "$count" "$wl" "$kind" "$w" "$h" ${COLOUR:-} \
        >/dev/null 2>"$out"; then
      ir=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$out")
      awk -v wl="$wl" -v k="$kind" -v ir="$ir" -v px=$((w * h)) \
        'BEGIN { printf "%-20s %-10s %10d %12.3f\n", wl, k, ir, ir / px }'
    fi
    rm -f "$out"
  done
done
