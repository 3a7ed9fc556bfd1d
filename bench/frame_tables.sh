#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# The frame-interface measurements of docs/performance-x86.md, raw output
# kept in <out dir>:
#   bench/frame_tables.sh <build dir> <out dir> [core]
# core: the processor the single-thread rows are pinned to (default 13); the
# threads tables come from bench/threads_tables.sh (into <out dir>/threads).
# REPS: repetitions of the side-by-side rows (25; short ones, so that a burst
# of interference spoils fewer); the padded and bottom-up rows get a run of their own with
# ROW_REPS (15), at 1920x1080 and at 3840x2160 (beyond the last-level cache).
set -euo pipefail
build=${1:?build directory}
out=${2:?output directory}
core=${3:-13}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/table_run.sh"
mkdir -p "$out"
record_run "$out"

interleaved "$core" "${REPS:-25}" '^frame_.*/(floor|floor_nt|libyuv|ours)/1920x1080' "$out/frames"
interleaved "$core" "${ROW_REPS:-15}" \
  '^frame_(rgba_to_nv12|bgra_to_i420|nv12_to_bgra)/(ours|libyuv|floor_rows).*/(1920x1080|3840x2160)' "$out/rows"
bash "$here/count_instructions.sh" "$build" 1920 1080 \
  $(sed -n 's/.*"\(frame_[a-z0-9_]*\)".*/\1/p' "$here/frame_workloads.h" | sort -u) >"$out/counts.txt"
python3 "$here/frame_tables.py" "$out/frames.json" "$out/counts.txt" "$out/rows.json" >"$out/tables.md"

taskset -c "$core" "$build/bench/wqcsc_row_order" 3840 2160 41 >"$out/row-order-3840x2160.txt"
taskset -c "$core" "$build/bench/wqcsc_row_order" 1920 1080 101 >"$out/row-order-1920x1080.txt"

bash "$here/threads_tables.sh" "$build" "$out/threads" >/dev/null
uptime >"$out/load.txt"
cat "$out/tables.md" "$out"/row-order-*.txt "$out"/threads/{single-pinned,single-unpinned,callers,cpu-pinned}.txt
