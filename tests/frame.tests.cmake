# SPDX-License-Identifier: BSD-3-Clause
# The frame interface: every format pair, stride and thread setting, and
# every colour choice, against the per-pixel model; rejected calls; the
# informational calls.
wqcsc_test(frame_test SOURCES frame_test.cpp)
wqcsc_test(frame_identities_test SOURCES frame_identities_test.cpp)
# A conversion that waits forever on a pool is a failure, not a hang.
set_tests_properties(frame_test PROPERTIES TIMEOUT 600)
# How many helpers a conversion queues, by frame, pool and load.
wqcsc_test(helper_plan_test SOURCES helper_plan_test.cpp)

# The threaded cases again on their own, for the ThreadSanitizer stage.
add_test(NAME frame_threads_test COMMAND frame_test
  --gtest_filter=FrameConvert.EveryThreadSetting*:FrameConvert.*Pool*:FrameConvert.Callers*:FrameColour.Bands*:FrameColour.AutomaticThreads*)
set_tests_properties(frame_threads_test PROPERTIES LABELS tsan TIMEOUT 600)

# WQCSC_KERNELS is read once per process: one run for each value, named
# sets this CPU may lack and a name no set has among them.
foreach(set portable sse41 avx2 neon neon_fast nonesuch)
  add_test(NAME frame_kernels_${set} COMMAND frame_test --gtest_filter=FrameInfo.KernelsNamesTheSetInUse)
  set_tests_properties(frame_kernels_${set} PROPERTIES ENVIRONMENT WQCSC_KERNELS=${set})
endforeach()

# The public headers beside libyuv's.
include(${CMAKE_CURRENT_LIST_DIR}/include_peers/include_peers.cmake)
