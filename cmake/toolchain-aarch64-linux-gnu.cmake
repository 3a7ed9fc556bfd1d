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
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(WQCSC_CROSS_TRIPLE aarch64-linux-gnu)
set(WQCSC_ARM_COMPILER "gcc" CACHE STRING "Compiler for the ARM build: gcc or clang")
set_property(CACHE WQCSC_ARM_COMPILER PROPERTY STRINGS gcc clang)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES WQCSC_ARM_COMPILER)

if(WQCSC_ARM_COMPILER STREQUAL "clang")
  set(CMAKE_C_COMPILER clang)
  set(CMAKE_CXX_COMPILER clang++)
  set(CMAKE_C_COMPILER_TARGET ${WQCSC_CROSS_TRIPLE})
  set(CMAKE_CXX_COMPILER_TARGET ${WQCSC_CROSS_TRIPLE})
elseif(WQCSC_ARM_COMPILER STREQUAL "gcc")
  set(CMAKE_C_COMPILER ${WQCSC_CROSS_TRIPLE}-gcc)
  set(CMAKE_CXX_COMPILER ${WQCSC_CROSS_TRIPLE}-g++)
else()
  message(FATAL_ERROR "WQCSC_ARM_COMPILER must be gcc or clang, not '${WQCSC_ARM_COMPILER}'")
endif()

find_program(CMAKE_NM NAMES ${WQCSC_CROSS_TRIPLE}-nm)
find_program(CMAKE_OBJDUMP NAMES ${WQCSC_CROSS_TRIPLE}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${WQCSC_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${WQCSC_CROSS_TRIPLE})
