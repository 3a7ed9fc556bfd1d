# SPDX-License-Identifier: BSD-3-Clause
# Shared by the table scripts (sourced): what a run records beside its
# figures, and the interleaved benchmark runs the tables come from.

# record_run <out dir>: when, on what, at which commit, under what load.
record_run() {
  date -u +%Y-%m-%dT%H:%MZ >"$1/date.txt"
  uptime >"$1/load-start.txt"
  git -C "$(dirname "${BASH_SOURCE[0]}")" log -1 --format='%h %s' >"$1/commit.txt"
  lscpu | sed -n 's/^Model name: *//p' >"$1/cpu.txt"
}

# interleaved <core> <repetitions> <filter> <out base>: wqcsc_bench pinned to
# one core, its repetitions interleaved so that the medians of both sides
# of a row see the same noise; JSON in <out base>.json, text in .txt.
interleaved() {
  taskset -c "$1" "$build/bench/wqcsc_bench" --benchmark_filter="$3" \
    --benchmark_repetitions="$2" --benchmark_enable_random_interleaving=true --benchmark_min_time=0.1 \
    --benchmark_out="$4.json" --benchmark_out_format=json >"$4.txt"
}
