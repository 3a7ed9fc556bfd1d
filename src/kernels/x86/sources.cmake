# SPDX-License-Identifier: BSD-3-Clause
# x86 kernel sets: each file is built with the flags of its instruction set
# only, so no AVX2 instruction can be reached on a CPU without AVX2; the
# choice between them is made at run time in dispatch.cpp.
set(_wqcsc_x86 ${CMAKE_CURRENT_LIST_DIR})
target_sources(wqcsc_objects PRIVATE
  ${_wqcsc_x86}/dispatch.cpp
  ${_wqcsc_x86}/cache_size.cpp
  ${_wqcsc_x86}/sse41.cpp
  ${_wqcsc_x86}/avx2.cpp)
# With AddressSanitizer, GCC takes minutes to instrument these files' large
# inlined blocks and their debug information; -O1 -g0 keeps the
# instrumentation and takes a third of the time.
set(_wqcsc_x86_sanitized "")
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address")
  set(_wqcsc_x86_sanitized ";-O1;-g0")
endif()
set_source_files_properties(${_wqcsc_x86}/sse41.cpp PROPERTIES COMPILE_OPTIONS "-mssse3;-msse4.1${_wqcsc_x86_sanitized}")
set_source_files_properties(${_wqcsc_x86}/avx2.cpp PROPERTIES COMPILE_OPTIONS "-mavx2${_wqcsc_x86_sanitized}")
target_compile_definitions(wqcsc_objects PRIVATE WQCSC_HAVE_CPU_KERNELS WQCSC_HAVE_CACHE_SIZE)
