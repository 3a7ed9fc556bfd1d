#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# The colour options' measurements of docs/colour.md, raw output kept in
# <out dir>:
#   bench/colour_tables.sh <build dir> <out dir> [core]
# core: the processor the benchmark is pinned to (default 13). REPS:
# repetitions, interleaved so that both sides' medians see the same noise
# (15). JOBS: callgrind runs at once (4; the counts do not depend on it).
# Prints the speed table and the differences tables (Markdown; the second
# differences table with swscale's SWS_POINT).
set -euo pipefail
build=${1:?build directory}
out=${2:?output directory}
core=${3:-13}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/table_run.sh"
mkdir -p "$out"
record_run "$out"

interleaved "$core" "${REPS:-15}" '^colour_' "$out/colour"

# Instructions per pixel under callgrind, every workload and side.
count=$build/bench/wqcsc_colour_count
"$count" --list | while read -r wl peer; do
  echo "$wl ours"
  if [ "$peer" = libyuv ]; then echo "$wl libyuv"; fi
done | xargs -P "${JOBS:-4}" -n 2 sh -c '
  log=$(mktemp)
  if valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=/dev/null "$0" "$1" "$2" >/dev/null 2>"$log"; then
    echo "$1 $2 $(sed -n "s/.*Collected : \([0-9]*\).*/\1/p" "$log")"
  else
    echo "$1 $2 failed" >&2
  fi
  rm -f "$log"' "$count" | sort >"$out/counts.txt"

"$build/bench/wqcsc_colour_diff" --photo "$here/../tests/data/photo.png" >"$out/diff.md"
# swscale's chroma filter's share: the same with SWS_POINT.
"$build/bench/wqcsc_colour_diff" --photo "$here/../tests/data/photo.png" --sws-point >"$out/diff-point.md"
uptime >"$out/load.txt"
python3 "$here/colour_tables.py" "$out/colour.json" "$out/counts.txt" >"$out/speed.md"
cat "$out/speed.md" "$out/diff.md" "$out/diff-point.md"
