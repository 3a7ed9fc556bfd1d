# SPDX-License-Identifier: BSD-3-Clause
# The NEON kernel set against the portable one; ARM builds only (the set is
# part of every ARMv7-A and AArch64 build, of the family that
# src/kernels/neon/sources.cmake chose).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(arm|armv7|armv7l|armhf|aarch64|arm64)")
  get_property(_wqcsc_neon_set GLOBAL PROPERTY WQCSC_NEON_KERNEL_SET)
  wqcsc_test(neon_kernels_test SOURCES neon_kernels_test.cpp)
  target_compile_definitions(neon_kernels_test PRIVATE WQCSC_NEON_KERNEL_SET="${_wqcsc_neon_set}")
endif()
