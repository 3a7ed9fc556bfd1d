# SPDX-License-Identifier: BSD-3-Clause
# Cross build for 32-bit ARMv7-A with NEON, hard-float ABI (Debian armhf),
# with the test binaries run under qemu-arm:
#
#   cmake -S . -B build-armv7 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armv7-linux-gnueabihf.cmake
#
# Needs the Debian packages g++-arm-linux-gnueabihf and qemu-user (and
# googletest, whose sources the tests are built from), plus clang for
# -DWQCSC_ARM_COMPILER=clang.
#
# WQCSC_ARM_COMPILER chooses the compiler: "gcc" (arm-linux-gnueabihf-g++) or
# "clang" (clang++ --target=arm-linux-gnueabihf, against the same GCC cross
# runtime and binutils). The default is clang: from the same sources it
# executes as many or fewer instructions per pixel than GCC in every
# conversion (bench/arm/, docs/arm-performance.md).
set(CMAKE_SYSTEM_PROCESSOR armv7)
set(WQCSC_CROSS_TRIPLE arm-linux-gnueabihf)
set(WQCSC_CROSS_QEMU qemu-arm)
set(WQCSC_ARM_COMPILER_DEFAULT clang)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)

# Thumb-2 for both compilers (Debian's armhf default; clang would otherwise
# emit A32), so that their code can be compared like for like.
set(CMAKE_C_FLAGS_INIT "-march=armv7-a -mfpu=neon -mfloat-abi=hard -mthumb")
set(CMAKE_CXX_FLAGS_INIT "-march=armv7-a -mfpu=neon -mfloat-abi=hard -mthumb")
