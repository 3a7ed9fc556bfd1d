#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Interoperability stage: FFmpeg (Debian) and the wqcsc tool exchange NV12,
# NV21 and I420 files of tests/data/photo.png in both directions, in full-range
# BT.601, and frame sequences through pipes (FFmpeg -> wqcsc -> FFmpeg, raw
# video and Y4M, frame counts and bytes checked, memory bounded), and the
# packed byte orders (bgra, argb, abgr, rgb24, bgr24) byte for byte, PNG
# sequences named as FFmpeg names them and Y4M or PNG told on standard input,
# and limited-range BT.709 Y4M both ways (the --matrix, --range and --chroma
# options against FFmpeg's scale=in/out_color_matrix and in/out_range);
# scripts/ci/interop_compare.py states and checks the tolerances.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
start=$(date +%s)
scripts/ci/need.sh build-essential cmake libpng-dev ffmpeg
command -v python3 >/dev/null || scripts/ci/need.sh python3

# The native stage's tree when it is there (only the tool is built).
build=build-ci
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target wqcsc -j "${WQCSC_JOBS:-2}"
rm -rf "$build/interop"
python3 scripts/ci/interop_compare.py "$build/tools/wqcsc" "$(command -v ffmpeg)" tests/data/photo.png \
    "$build/interop"

echo "stage-86-interop: $(( $(date +%s) - start )) s"
