#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Static checks: every source and script file carries the licence's SPDX
# line; the library's sources in src/ pass clang-tidy with the committed
# .clang-tidy (bugprone, performance, concurrency; every finding an error)
# and cppcheck, which both read the compile commands of a configured
# tree: the host's for everything it builds, and two ARMv7 trees' for the NEON
# kernels, which the host does not compile (one tree per kernel family).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

start=$(date +%s)
# clang and the cross GCC runtime for the ARM tree's compile commands (the
# toolchain file drives clang++ against the GCC cross headers).
scripts/ci/need.sh cmake clang clang-14 clang-tidy-14 cppcheck g++-arm-linux-gnueabihf doxygen python3
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
jobs="${WQCSC_JOBS:-2}"

# Configure only: the compile commands are all the checks need.
host=build-ci-static
arm=build-ci-static-arm
cmake -S . -B "$host" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
      -DWQCSC_BUILD_TESTS=OFF -DWQCSC_BUILD_BENCH=OFF -DWQCSC_BUILD_TOOLS=OFF -DWQCSC_BUILD_EXAMPLES=OFF >/dev/null
cmake --preset arm -B "$arm" -DWQCSC_BUILD_TESTS=OFF -DWQCSC_BUILD_TOOLS=OFF -DWQCSC_BUILD_EXAMPLES=OFF >/dev/null
arm_fast=build-ci-static-arm-fast
cmake --preset arm -B "$arm_fast" -DWQCSC_ARMV7_KERNELS=fast -DWQCSC_BUILD_TESTS=OFF -DWQCSC_BUILD_TOOLS=OFF -DWQCSC_BUILD_EXAMPLES=OFF >/dev/null

# The src/ files of a compile database (one "file" entry per line).
sources() { sed -n 's|^ *"file": *"\(.*/src/.*\.cpp\)",*$|\1|p' "$1/compile_commands.json" | sort -u; }
host_files=$(sources "$host")
arm_files=$(sources "$arm" | grep '/src/kernels/neon/' || true)
# The fast family's own files (dispatch.cpp is in both trees).
arm_fast_files=$(sources "$arm_fast" | grep '/src/kernels/neon/fast_' || true)
echo "clang-tidy/cppcheck: $(echo "$host_files" | wc -w) host files, $(echo "$arm_files $arm_fast_files" | wc -w) NEON files"

status=0
# The licence line (scripts/spdx_headers.py adds it to the files named in
# the message), and the script's own tests.
python3 scripts/spdx_headers_test.py -q && python3 scripts/spdx_headers.py --check || { echo "spdx: FAILED"; status=1; }

tidy_log="$host/clang-tidy.log"
: >"$tidy_log"
run_tidy() {  # <database> <files...>
  local db=$1
  shift
  [ $# -gt 0 ] || return 0
  printf '%s\n' "$@" | xargs -P "$jobs" -n 1 "$tidy" -p "$db" --quiet >>"$tidy_log" 2>&1
}
t0=$(date +%s)
# shellcheck disable=SC2086
if ! run_tidy "$host" $host_files || ! run_tidy "$arm" $arm_files || ! run_tidy "$arm_fast" $arm_fast_files \
   || grep -q 'warning:\|error:' "$tidy_log"; then
  grep -v '^[0-9]* warnings\? generated\.$' "$tidy_log" || true
  echo "clang-tidy: FAILED"
  status=1
else
  echo "clang-tidy: clean ($(( $(date +%s) - t0 )) s)"
fi

# cppcheck: warnings, style, performance and portability. Suppressed, each
# for a reason:
# - missingIncludeSystem: the standard headers are not given to cppcheck.
# - useStlAlgorithm: a preference for <algorithm> over plain loops, not a defect.
# - constParameter in the vector kernels: their stores go through intrinsics,
#   which cppcheck cannot see into, so every written row looks unwritten.
# - redundantCondition in static_assert conditions: cppcheck evaluates the
#   constant chain of comparisons and calls the later terms redundant.
cppcheck_common=(--enable=warning,style,performance,portability --std=c++17 --inline-suppr -q
  --error-exitcode=1 -j "$jobs" --suppress=missingIncludeSystem --suppress=useStlAlgorithm
  "--suppress=constParameter:src/kernels/x86/*" "--suppress=constParameter:src/kernels/neon/*"
  "--suppress=redundantCondition:src/kernels/neon/inverse.cpp")
t0=$(date +%s)
if cppcheck "${cppcheck_common[@]}" --project="$host/compile_commands.json" --file-filter='src/*' \
   && { [ -z "$arm_files" ] || cppcheck "${cppcheck_common[@]}" --project="$arm/compile_commands.json" \
          --file-filter='src/kernels/neon/*' -D__ARM_NEON=1 -D__arm__=1; } \
   && { [ -z "$arm_fast_files" ] || cppcheck "${cppcheck_common[@]}" --project="$arm_fast/compile_commands.json" \
          --file-filter='src/kernels/neon/fast_*' -D__ARM_NEON=1 -D__arm__=1; }; then
  echo "cppcheck: clean ($(( $(date +%s) - t0 )) s)"
else
  echo "cppcheck: FAILED"
  status=1
fi

# The API reference from the public headers: every public name documented.
t0=$(date +%s)
rm -rf build-ci-api
if WQCSC_API_OUT=build-ci-api doxygen docs/api/Doxyfile; then
  echo "doxygen: API reference in build-ci-api/html, every public name documented ($(( $(date +%s) - t0 )) s)"
else
  echo "doxygen: FAILED"
  status=1
fi

# Relative links between the Markdown pages.
python3 scripts/ci/check_links.py || status=1

echo "stage-80-static: $(( $(date +%s) - start )) s"
exit $status
