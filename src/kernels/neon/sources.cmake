# The NEON kernel set, for 32-bit ARM (ARMv7-A with NEON; the toolchain file
# gives -mfpu=neon -mfloat-abi=hard) and AArch64, included by the library's
# CMakeLists for ARM targets.
target_sources(wqcsc_objects PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/forward.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inverse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dispatch.cpp)
target_compile_definitions(wqcsc_objects PRIVATE WQCSC_HAVE_CPU_KERNELS)
