#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Builds the benchmarks (with libyuv for the side-by-side rows) and runs each
# benchmark very briefly at one size, only to prove the binary runs. Timings
# from here mean nothing: see bench/bench.cpp for how to measure.
set -euo pipefail
cd "$(dirname "$0")/../.."
start=$(date +%s)
scripts/ci/need.sh build-essential cmake libgtest-dev libbenchmark-dev libyuv-dev libswscale-dev libavutil-dev pkg-config
# The native stage's build (the same configuration: nothing to rebuild after it).
cmake -S . -B build-ci -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-ci -j "${WQCSC_JOBS:-2}" --target wqcsc_bench wqcsc_frame_threads wqcsc_frame_cpu wqcsc_row_order wqcsc_colour_diff
# 640x480 only: every workload, the frame ones and their padded and bottom-up rows too.
./build-ci/bench/wqcsc_bench --benchmark_filter='/640x480' --benchmark_min_time=0.002 >/dev/null
# The colour options' rows (1920x1080 only), one or two iterations each.
./build-ci/bench/wqcsc_bench --benchmark_filter='^colour_' --benchmark_min_time=0.002 >/dev/null
# The frame rows compare like byte orders with libyuv (no-op without libyuv).
./build-ci/bench/wqcsc_bench --check_frames
./build-ci/bench/wqcsc_frame_threads --frames 2 --single-frames 1 --repeats 1 >/dev/null
./build-ci/bench/wqcsc_frame_cpu --frames 2 --repeats 1 --sizes 640x480 >/dev/null
./build-ci/bench/wqcsc_row_order 130 66 1 >/dev/null
# The colour differences from libyuv and swscale on a corner of the all-colours image.
./build-ci/bench/wqcsc_colour_diff --side 256 >/dev/null
echo "bench smoke: built and ran in $(( $(date +%s) - start )) s"
