#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# AddressSanitizer + UndefinedBehaviorSanitizer stage: the whole tree built
# with the "asan" preset's flags (every report fatal: -fno-sanitize-recover=all)
# and every test run, heavy loops scaled down with WQCSC_SLOW=1. GStreamer's
# development packages are installed so that the element's tests (a short
# buffer among them) run under the sanitizers too, with the common plugin
# sets beside them (the tests load none of those).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

start=$(date +%s)
source scripts/ci/gst-packages.sh
scripts/ci/need.sh build-essential cmake libgtest-dev libpng-dev "${gst_packages[@]}"

build=build-ci-asan
cmake --preset asan -B "$build" -DWQCSC_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "${WQCSC_JOBS:-2}"
built=$(date +%s)

export WQCSC_SLOW=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "${WQCSC_JOBS:-2}"
# The command-line tool converts a full-size picture with every converter.
if [ -x "$build/tools/wqcsc" ]; then
  (cd "$build" && ./tools/wqcsc >/dev/null)
fi

echo "stage-60-asan: build $(( built - start )) s, tests $(( $(date +%s) - built )) s"
