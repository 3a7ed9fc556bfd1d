# The NEON kernel set against the portable one; ARM builds only (the set is
# part of every ARMv7-A and AArch64 build).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(arm|armv7|armv7l|armhf|aarch64|arm64)")
  wqcsc_test(neon_kernels_test SOURCES neon_kernels_test.cpp)
endif()
