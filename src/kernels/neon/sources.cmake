# SPDX-License-Identifier: BSD-3-Clause
# The NEON kernel set, for 32-bit ARM (ARMv7-A with NEON; the toolchain file
# gives -mfpu=neon -mfloat-abi=hard) and AArch64, included by the library's
# CMakeLists for ARM targets. One of two families is built:
#   classic  forward.cpp, inverse.cpp: 8-pixel blocks in 16-bit lanes with
#            16 x 16-bit products (set "neon"); the ARMv7 default;
#   fast     fast_forward.cpp, fast_inverse.cpp: 16-pixel blocks, 8 x 8-bit
#            luma products, even-pixel chroma, and fast_packed422.cpp:
#            packed 4:2:2 to RGB read directly (set "neon_fast"); always on
#            AArch64, on ARMv7 with -DWQCSC_ARMV7_KERNELS=fast.
# Both give the bytes of the portable kernels. Classic builds also compile
# fast_forward.cpp, for the byte orders and layouts that forward.cpp has no
# kernel for (everything but RGBA to NV12/NV21/Y). Both compile colour.cpp,
# the colour kernels (any matrix and range, averaged chroma) of either set,
# full_chroma.cpp and full_chroma_colour.cpp, the 4:4:4 kernels of either
# set, upsample.cpp, linear chroma upsampling, and grey.cpp, the grey to RGB
# kernels of either.
set(_wqcsc_neon ${CMAKE_CURRENT_LIST_DIR})
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)")
  set(_wqcsc_neon_family fast)
else()
  set(WQCSC_ARMV7_KERNELS classic CACHE STRING "NEON kernel family of ARMv7 builds: classic or fast")
  set_property(CACHE WQCSC_ARMV7_KERNELS PROPERTY STRINGS classic fast)
  if(NOT WQCSC_ARMV7_KERNELS MATCHES "^(classic|fast)$")
    message(FATAL_ERROR "WQCSC_ARMV7_KERNELS must be classic or fast, not '${WQCSC_ARMV7_KERNELS}'")
  endif()
  set(_wqcsc_neon_family ${WQCSC_ARMV7_KERNELS})
endif()

if(_wqcsc_neon_family STREQUAL "fast")
  target_sources(wqcsc_objects PRIVATE ${_wqcsc_neon}/fast_forward.cpp ${_wqcsc_neon}/fast_inverse.cpp
                                       ${_wqcsc_neon}/fast_packed422.cpp)
  set_source_files_properties(${_wqcsc_neon}/dispatch.cpp PROPERTIES COMPILE_DEFINITIONS WQCSC_NEON_FAST)
  set_property(GLOBAL PROPERTY WQCSC_NEON_KERNEL_SET neon_fast)
else()
  target_sources(wqcsc_objects PRIVATE ${_wqcsc_neon}/forward.cpp ${_wqcsc_neon}/inverse.cpp
                                       ${_wqcsc_neon}/fast_forward.cpp)
  set_property(GLOBAL PROPERTY WQCSC_NEON_KERNEL_SET neon)
endif()
target_sources(wqcsc_objects PRIVATE ${_wqcsc_neon}/colour.cpp ${_wqcsc_neon}/full_chroma.cpp
                                     ${_wqcsc_neon}/full_chroma_colour.cpp ${_wqcsc_neon}/upsample.cpp
                                     ${_wqcsc_neon}/grey.cpp
                                     ${_wqcsc_neon}/dispatch.cpp)
target_compile_definitions(wqcsc_objects PRIVATE WQCSC_HAVE_CPU_KERNELS)
message(STATUS "NEON kernels: ${_wqcsc_neon_family}")
