# SPDX-License-Identifier: BSD-3-Clause
# Shared by the toolchain files: a Debian cross build for WQCSC_CROSS_TRIPLE
# with the compiler WQCSC_ARM_COMPILER (gcc or clang, its default given as
# WQCSC_ARM_COMPILER_DEFAULT), tests run under WQCSC_CROSS_QEMU.
set(CMAKE_SYSTEM_NAME Linux)

set(WQCSC_ARM_COMPILER "${WQCSC_ARM_COMPILER_DEFAULT}" CACHE STRING "Compiler for the ARM build: gcc or clang")
set_property(CACHE WQCSC_ARM_COMPILER PROPERTY STRINGS gcc clang)
# try_compile projects read the toolchain file again and need the same choice.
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

# The cross binutils, whichever compiler drives them.
find_program(CMAKE_NM NAMES ${WQCSC_CROSS_TRIPLE}-nm)
find_program(CMAKE_OBJDUMP NAMES ${WQCSC_CROSS_TRIPLE}-objdump)

# Debian's cross libraries live under /usr/<triple>.
set(CMAKE_FIND_ROOT_PATH /usr/${WQCSC_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${WQCSC_CROSS_QEMU} -L /usr/${WQCSC_CROSS_TRIPLE})
