# SPDX-License-Identifier: BSD-3-Clause
# Unit tests over the wqcsc tool's sources (its static core library): the
# frame-sequence reader and writer (the PNG sequence's threads too), the Y4M header parser, and the raw
# layouts with their conversions.
if(NOT TARGET wqcsc_tool_core)
  return()
endif()
add_executable(wqcsc_tool_unit_test wqcsc_frames_test.cpp wqcsc_y4m_test.cpp wqcsc_formats_test.cpp)
target_link_libraries(wqcsc_tool_unit_test PRIVATE wqcsc_tool_core GTest::gtest GTest::gtest_main Threads::Threads)
add_test(NAME wqcsc_tool_unit_test COMMAND wqcsc_tool_unit_test)
# Labelled tsan: its PNG sequence runs the compression threads.
set_tests_properties(wqcsc_tool_unit_test PROPERTIES WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} LABELS tsan)
