# SPDX-License-Identifier: BSD-3-Clause
# The soak test: every conversion from eight threads at once over many image
# sizes. Built with the tests but not registered with ctest, so the quick run
# stays quick; scripts/ci/stage-90-soak.sh runs it.
add_executable(soak_test soak_test.cpp)
target_include_directories(soak_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(soak_test PRIVATE wqcsc_internal GTest::gtest GTest::gtest_main Threads::Threads)
