#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# The instruction table of docs/colour-x86.md: instructions per pixel of the
# AVX2 colour kernels at 1920x1080, one thread through the frame driver's
# rows with the plain set (callgrind, wqcsc_count), each combination against
# the default conversion of the same formats:
#   bench/colour_kernel_counts.sh <build dir> [out file]
# JOBS: callgrind runs at once (4; the counts do not depend on it). The raw
# counts go to <out file> (default: a temporary file), the table to stdout.
set -euo pipefail
build=${1:?build directory}
raw=${2:-$(mktemp)}
count=$build/bench/wqcsc_count
forward="frame_bgra_to_nv12 frame_rgba_to_i420 frame_rgb24_to_nv12"
inverse="frame_nv12_to_bgra frame_i420_to_rgb24"
# Column name and the options given to wqcsc_count ("-": none, the default).
columns="default:- bt601_limited:bt601,limited bt709_full:bt709,full bt709_limited:bt709,limited
  bt2020_limited:bt2020,limited bt601_full_average:bt601,full,average bt709_limited_average:bt709,limited,average
  bt601_full_left:bt601,full,left bt709_limited_left:bt709,limited,left"
for wl in $forward $inverse; do
  for c in $columns; do
    # Averaged and left-sited chroma are for RGB to YCbCr only.
    case " $inverse " in *" $wl "*) case $c in *average* | *left*) continue ;; esac ;; esac
    echo "$wl ${c%%:*} ${c#*:}"
  done
done | xargs -P "${JOBS:-4}" -L 1 sh -c '
  log=$(mktemp)
  opts=$(echo "$3" | tr , " "); [ "$3" = - ] && opts=
  if valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=/dev/null "$0" "$1" plain 1920 1080 $opts \
      >/dev/null 2>"$log"; then
    echo "$1 $2 $(sed -n "s/.*Collected : \([0-9]*\).*/\1/p" "$log")"
  else
    echo "$1 $2 failed" >&2
  fi
  rm -f "$log"' "$count" | sort >"$raw"
awk -v cols="$(for c in $columns; do printf '%s ' "${c%%:*}"; done)" -v rows="$forward $inverse" '
  { ir[$1 " " $2] = $3 / (1920 * 1080) }
  END {
    nc = split(cols, c, " "); nr = split(rows, r, " ")
    head = "| conversion |"; rule = "|---|"
    for (j = 1; j <= nc; ++j) { name = c[j]; gsub("_", " ", name); head = head " " name " |"; rule = rule "---|" }
    print head; print rule
    for (i = 1; i <= nr; ++i) {
      label = toupper(r[i]); sub("^FRAME_", "", label); sub("_TO_", " -> ", label)
      line = "| " label " |"; base = ir[r[i] " default"]
      for (j = 1; j <= nc; ++j) {
        k = r[i] " " c[j]
        if (!(k in ir)) { line = line " — |"; continue }
        if (j == 1) line = line sprintf(" %.3f |", ir[k])
        else line = line sprintf(" %.3f (%+.0f%%) |", ir[k], 100 * (ir[k] / base - 1))
      }
      print line
    }
  }' "$raw"
