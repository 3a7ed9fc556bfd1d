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
# runtime and binutils). The default is clang: from the same intrinsics its
# kernel loops issue about 15% fewer NEON instructions per 8-pixel block and
# almost no register moves or stack accesses (docs/arm-performance.md).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7)

set(WQCSC_CROSS_TRIPLE arm-linux-gnueabihf)
set(WQCSC_ARM_COMPILER "clang" CACHE STRING "Compiler for the ARM build: gcc or clang")
set_property(CACHE WQCSC_ARM_COMPILER PROPERTY STRINGS gcc clang)
# try_compile projects read this file again and need the same choice.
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

# Thumb-2 for both compilers (Debian's armhf default; clang would otherwise
# emit A32), so that their code can be compared like for like.
set(CMAKE_C_FLAGS_INIT "-march=armv7-a -mfpu=neon -mfloat-abi=hard -mthumb")
set(CMAKE_CXX_FLAGS_INIT "-march=armv7-a -mfpu=neon -mfloat-abi=hard -mthumb")

# The cross binutils, whichever compiler drives them.
find_program(CMAKE_NM NAMES ${WQCSC_CROSS_TRIPLE}-nm)
find_program(CMAKE_OBJDUMP NAMES ${WQCSC_CROSS_TRIPLE}-objdump)

# Debian's cross libraries live under /usr/<triple>.
set(CMAKE_FIND_ROOT_PATH /usr/${WQCSC_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/${WQCSC_CROSS_TRIPLE})
