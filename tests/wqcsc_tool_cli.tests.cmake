# SPDX-License-Identifier: BSD-3-Clause
# The wqcsc tool run as a process by a GoogleTest driver: signals (with
# FIFOs), links and modes of outputs, standard input told by its first
# bytes, warnings and exit statuses, and the memory of hostile or long input.
if(NOT TARGET wqcsc OR CMAKE_CROSSCOMPILING)
  return()
endif()
add_executable(wqcsc_cli_test wqcsc_cli_test.cpp)
target_link_libraries(wqcsc_cli_test PRIVATE wqcsc_tool_core GTest::gtest Threads::Threads)
# zlib makes the big valid PNG of the memory test.
find_package(ZLIB QUIET)
if(ZLIB_FOUND)
  target_link_libraries(wqcsc_cli_test PRIVATE ZLIB::ZLIB)
  target_compile_definitions(wqcsc_cli_test PRIVATE WQCSC_HAVE_ZLIB=1)
endif()
add_test(NAME wqcsc_cli_test COMMAND wqcsc_cli_test $<TARGET_FILE:wqcsc> ${PROJECT_SOURCE_DIR}/tests/data/photo.png
                                     --gtest_filter=-Work.LongSequenceMemoryIsFlat)
# A million PNG files take a minute or more of file system work: a test of
# its own, so that it runs beside the others.
add_test(NAME wqcsc_cli_long_sequence COMMAND wqcsc_cli_test $<TARGET_FILE:wqcsc>
                                              ${PROJECT_SOURCE_DIR}/tests/data/photo.png
                                              --gtest_filter=Work.LongSequenceMemoryIsFlat)
set_tests_properties(wqcsc_cli_test wqcsc_cli_long_sequence PROPERTIES WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
