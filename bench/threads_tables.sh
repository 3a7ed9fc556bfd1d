#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# The threads tables of docs/performance-x86.md from one run, raw output kept
# in <out dir> (the programs print Markdown):
#   bench/threads_tables.sh <build dir> <out dir>
# wqcsc_frame_threads (wall time: one large frame, pinned to 0-3 and
# unpinned; eight callers, unpinned) and wqcsc_frame_cpu (processor time of
# automatic threads, pinned to 0-7).
set -euo pipefail
build=${1:?build directory}
out=${2:?output directory}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/table_run.sh"
mkdir -p "$out"
record_run "$out"

threads=$build/bench/wqcsc_frame_threads
taskset -c 0-3 "$threads" --only single --repeats 9 >"$out/single-pinned.txt"
"$threads" --only single --repeats 9 >"$out/single-unpinned.txt"
"$threads" --only callers --repeats 11 >"$out/callers.txt"
taskset -c 0-7 "$build/bench/wqcsc_frame_cpu" --repeats 9 >"$out/cpu-pinned.txt"
uptime >"$out/load.txt"
cat "$out/single-pinned.txt" "$out/single-unpinned.txt" "$out/callers.txt" "$out/cpu-pinned.txt"
