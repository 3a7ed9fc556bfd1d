#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Fuzzing stage: the libFuzzer targets in fuzz/ (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer), each run for a bounded time from its committed
# seed corpus. Any crash, sanitizer report, leak or timeout fails the stage;
# the failing input is kept in build-ci-fuzz/artifacts/.
#   WQCSC_FUZZ_SECONDS  seconds per library target (default 40); the wqcsc
#                       tool's Y4M and PNG readers get half of it each
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

start=$(date +%s)
scripts/ci/need.sh cmake clang-14 libclang-rt-14-dev libpng-dev

build=build-ci-fuzz
seconds="${WQCSC_FUZZ_SECONDS:-40}"
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "${WQCSC_JOBS:-2}" --target fuzzers
built=$(date +%s)
echo "stage-70-fuzz: built in $(( built - start )) s"

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
rm -rf "$build/fuzz-work" "$build/artifacts"
mkdir -p "$build/artifacts"
summary=()
reader_seconds=$(( (seconds + 1) / 2 ))
for run in kernels_fuzz:$seconds handle_fuzz:$seconds threadpool_fuzz:$seconds frame_fuzz:$seconds \
           y4m_fuzz:$reader_seconds png_fuzz:$reader_seconds; do
  target=${run%%:*}
  time_limit=${run##*:}
  # New inputs go to a scratch folder (the first one given); the committed
  # seeds are only read.
  work="$build/fuzz-work/$target"
  mkdir -p "$work"
  log="$build/fuzz-work/$target.log"
  t0=$(date +%s)
  if ! "$build/fuzz/$target" "$work" "fuzz/corpus/$target" \
        -max_total_time="$time_limit" -timeout=25 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$target-" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "stage-70-fuzz: $target FAILED after $(( $(date +%s) - t0 )) s; input kept in $build/artifacts/"
    exit 1
  fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1)
  line=$(printf '%-16s %8s executions in %3d s (%s/s), %s, corpus %s inputs' \
         "$target" "$execs" "$(( $(date +%s) - t0 ))" "$rate" "$cov" "$(find "$work" -type f | wc -l)")
  echo "$line"
  summary+=("$line")
done

printf '  %s\n' "${summary[@]}"
echo "stage-70-fuzz: $(( $(date +%s) - start )) s"
