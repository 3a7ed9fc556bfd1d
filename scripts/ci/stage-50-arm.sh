#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# ARM stage: cross-builds the library and its tests for ARMv7-A with NEON
# (clang, the default, and GCC, with the classic NEON kernels; clang with the
# fast ones) and for AArch64 (fast kernels), runs every test under qemu
# user-mode emulation, and checks that each ARM library exports exactly the
# names of the export map (and the same names as the native build, if that
# was built first).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
start=$(date +%s)
jobs="${WQCSC_JOBS:-2}"

scripts/ci/need.sh cmake clang g++-arm-linux-gnueabihf g++-aarch64-linux-gnu qemu-user googletest

# WQCSC_SLOW scales the heaviest test loops down for the emulator.
export WQCSC_SLOW=1

# name, toolchain file, compiler, ARMv7 kernel family
builds=(
  "armv7 cmake/toolchain-armv7-linux-gnueabihf.cmake clang classic"
  "armv7-gcc cmake/toolchain-armv7-linux-gnueabihf.cmake gcc classic"
  "armv7-fast cmake/toolchain-armv7-linux-gnueabihf.cmake clang fast"
  "aarch64 cmake/toolchain-aarch64-linux-gnu.cmake clang -"
)
for b in "${builds[@]}"; do
  read -r name toolchain compiler family <<<"$b"
  family_opt=()
  if [[ $family != - ]]; then family_opt=(-DWQCSC_ARMV7_KERNELS="$family"); fi
  dir=build-ci-$name
  t0=$(date +%s)
  echo "--- $name ($compiler, ${family/-/fast} kernels)"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DWQCSC_ARM_COMPILER="$compiler" "${family_opt[@]}" -DWQCSC_BUILD_BENCH=OFF -DWQCSC_BUILD_TOOLS=OFF -DWQCSC_BUILD_EXAMPLES=OFF >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --no-tests=error
  if [[ -f build-ci/src/libwqcore_csc.so ]]; then
    nm_of() { "$1" -D --defined-only "$2" | awk '$2 ~ /^[TDBRVW]$/ {print $3}' | sort; }
    cross_nm=$(grep '^CMAKE_NM:' "$dir/CMakeCache.txt" | cut -d= -f2)
    diff <(nm_of nm build-ci/src/libwqcore_csc.so) <(nm_of "$cross_nm" "$dir/src/libwqcore_csc.so") \
      || { echo "$name: exported names differ from the native library"; exit 1; }
    echo "$name: exports the same $(nm_of nm build-ci/src/libwqcore_csc.so | wc -l) names as the native library"
  fi
  echo "--- $name passed in $(( $(date +%s) - t0 )) s"
done

# The ARM benchmark's instruction counting, small, over the builds above.
t0=$(date +%s)
bench/arm/run.sh --smoke --jobs "$jobs" $(for b in "${builds[@]}"; do echo "--build-dir build-ci-${b%% *}"; done)
echo "--- ARM benchmark smoke passed in $(( $(date +%s) - t0 )) s"

echo "stage-50-arm: $(( $(date +%s) - start )) s"
