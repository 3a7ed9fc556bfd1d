# SPDX-License-Identifier: BSD-3-Clause
# The x86 kernel sets against the portable one (exhaustive arithmetic,
# dispatch, drivers; the colour kernels apart); x86_64 builds only.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  wqcsc_test(x86_kernels_test SOURCES x86_kernels_test.cpp)
  wqcsc_test(x86_colour_test SOURCES x86_colour_test.cpp)
endif()
