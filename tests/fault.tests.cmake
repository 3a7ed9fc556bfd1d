# SPDX-License-Identifier: BSD-3-Clause
# Fault-injection tests: the library's objects linked with -Wl,--wrap for
# every allocation, free and thread creation, so that tests/fault can count
# those calls and fail any of them (see tests/fault/fault_injection.h).
# --wrap renames only references made by the objects of the executable, so
# the shared libraries (libstdc++, libc, sanitizer runtimes) keep the real
# calls, and the real calls still reach a sanitizer's interceptors.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_wqf_size m)
else()
  set(_wqf_size j)
endif()
set(WQCSC_FAULT_WRAPPED malloc calloc realloc free pthread_create
  _Znw${_wqf_size} _Zna${_wqf_size} _Znw${_wqf_size}RKSt9nothrow_t _Zna${_wqf_size}RKSt9nothrow_t
  _ZdlPv _ZdaPv _ZdlPv${_wqf_size} _ZdaPv${_wqf_size} _ZdlPvRKSt9nothrow_t _ZdaPvRKSt9nothrow_t)

add_library(wqcsc_fault STATIC fault/fault_hooks.cpp fault/fault_sweep.cpp)
target_include_directories(wqcsc_fault PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(wqcsc_fault PUBLIC GTest::gtest Threads::Threads)
foreach(sym ${WQCSC_FAULT_WRAPPED})
  target_link_options(wqcsc_fault INTERFACE "LINKER:--wrap=${sym}")
endforeach()

foreach(name fault_fixture_test conversion_faults_test threadpool_faults_test handle_faults_test
             kernel_choice_faults_test)
  wqcsc_test(${name} SOURCES fault/${name}.cpp LABELS tsan)
  target_link_libraries(${name} PRIVATE wqcsc_fault)
  # A hang is a failure: no case may wait forever.
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endforeach()

# The frame interface's sweeps; the start of the library's pool needs a
# process in which no conversion started it yet, one for each kind of call.
wqcsc_test(frame_faults_test SOURCES fault/frame_faults_test.cpp LABELS tsan)
target_link_libraries(frame_faults_test PRIVATE wqcsc_fault)
set_tests_properties(frame_faults_test PROPERTIES TIMEOUT 900)
foreach(kind Threads Allocations)
  add_test(NAME frame_faults_pool_start_${kind} COMMAND frame_faults_test --gtest_filter=FrameFaultsFirstUse.PoolStart${kind})
  set_tests_properties(frame_faults_pool_start_${kind} PROPERTIES LABELS tsan TIMEOUT 900
                       ENVIRONMENT WQCSC_FAULT_FIRST_USE=1)
endforeach()

# The fixture sees every allocation and thread creation only if the library
# calls nothing else that allocates or starts threads.
add_test(NAME library_calls_are_wrapped
  COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} "-DOBJECTS=$<JOIN:$<TARGET_OBJECTS:wqcsc_objects>,|>"
          "-DWRAPPED=${WQCSC_FAULT_WRAPPED}" -P ${CMAKE_CURRENT_SOURCE_DIR}/fault/check_wrapped_calls.cmake)
