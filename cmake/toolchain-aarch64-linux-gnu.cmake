# Cross build for 64-bit ARM (AArch64, Debian arm64), with the test binaries
# run under qemu-aarch64:
#
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64-linux-gnu.cmake
#
# Needs the Debian packages g++-aarch64-linux-gnu and qemu-user (and
# googletest, whose sources the tests are built from). The NEON kernels are
# the ARMv7 ones: Advanced SIMD is part of every AArch64 core.
#
# WQCSC_ARM_COMPILER chooses the compiler: "gcc" (aarch64-linux-gnu-g++, the
# default, Debian's cross compiler for arm64) or "clang" (clang++
# --target=aarch64-linux-gnu). Both build and pass the tests; the kernel
# loops were compared and tuned on ARMv7 only.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(WQCSC_CROSS_TRIPLE aarch64-linux-gnu)
set(WQCSC_CROSS_QEMU qemu-aarch64)
set(WQCSC_ARM_COMPILER_DEFAULT gcc)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
