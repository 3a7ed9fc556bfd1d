#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Soak stage: tests/soak_test (every conversion from eight threads at once
# over many image sizes, each output against the portable single pass) once
# in the release tree and once, with fewer rounds, under ThreadSanitizer. The
# trees of the native and TSan stages are reused when they are there, so only
# the soak binary is compiled.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

start=$(date +%s)
scripts/ci/need.sh build-essential cmake libgtest-dev
jobs="${WQCSC_JOBS:-2}"

release=build-ci
[ -f "$release/CMakeCache.txt" ] || cmake -S . -B "$release" -DCMAKE_BUILD_TYPE=Release -DWQCSC_BUILD_BENCH=OFF >/dev/null
cmake --build "$release" -j "$jobs" --target soak_test
t0=$(date +%s)
"$release/tests/soak_test" --gtest_brief=1
echo "stage-90-soak: release soak $(( $(date +%s) - t0 )) s"

tsan=build-ci-tsan
[ -f "$tsan/CMakeCache.txt" ] || cmake --preset tsan -B "$tsan" >/dev/null
cmake --build "$tsan" -j "$jobs" --target soak_test
t0=$(date +%s)
TSAN_OPTIONS=halt_on_error=1 WQCSC_SLOW=1 "$tsan/tests/soak_test" --gtest_brief=1
echo "stage-90-soak: ThreadSanitizer soak $(( $(date +%s) - t0 )) s"

echo "stage-90-soak: $(( $(date +%s) - start )) s"
