#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# ThreadSanitizer stage: builds the tree with -fsanitize=thread and runs every
# test labelled "tsan" (the thread pool and the code that drives it, the
# GStreamer element's bands among them, beside the common plugin sets).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

start=$(date +%s)
source scripts/ci/gst-packages.sh
scripts/ci/need.sh build-essential cmake libgtest-dev "${gst_packages[@]}"

# The sanitizer flags live in the "tsan" preset.
cmake --preset tsan -B build-ci-tsan
cmake --build build-ci-tsan -j "${WQCSC_JOBS:-2}"

cd build-ci-tsan
TSAN_OPTIONS=halt_on_error=1 WQCSC_SLOW=1 ctest -L tsan --output-on-failure --no-tests=error

echo "stage-40-tsan: $(( $(date +%s) - start )) s"
