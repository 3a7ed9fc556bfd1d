# SPDX-License-Identifier: BSD-3-Clause
# Cross build for 64-bit ARM (AArch64, Debian arm64), with the test binaries
# run under qemu-aarch64:
#
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64-linux-gnu.cmake
#
# Needs the Debian packages g++-aarch64-linux-gnu and qemu-user (and
# googletest, whose sources the tests are built from), plus clang for the
# default compiler. The NEON kernels are the fast family (Advanced SIMD is
# part of every AArch64 core).
#
# WQCSC_ARM_COMPILER chooses the compiler: "clang" (clang++
# --target=aarch64-linux-gnu, against Debian's GCC cross runtime and
# binutils; the default) or "gcc" (aarch64-linux-gnu-g++). Both build and
# pass the tests; from the same intrinsics GCC's conversions execute about
# 12% (RGBA to NV12) and 8-9% (YCbCr to RGBA) more instructions
# (docs/arm-performance.md).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(WQCSC_CROSS_TRIPLE aarch64-linux-gnu)
set(WQCSC_CROSS_QEMU qemu-aarch64)
set(WQCSC_ARM_COMPILER_DEFAULT clang)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
