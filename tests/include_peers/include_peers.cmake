# SPDX-License-Identifier: BSD-3-Clause
# The public headers beside libyuv's (libyuv-dev), in C and C++, either one
# included first: each file only has to compile, with warnings as errors.
# Then the conversions that only move samples, against libyuv's.
find_path(WQCSC_LIBYUV_INCLUDE_DIR libyuv.h)
set(_peers ${CMAKE_CURRENT_LIST_DIR})
if(WQCSC_LIBYUV_INCLUDE_DIR)
  set(_peer_includes -I${PROJECT_SOURCE_DIR}/include -I${PROJECT_SOURCE_DIR}/platform/tevimaging/include)
  # Not the system folder itself: -I would take it out of the system ones.
  if(NOT WQCSC_LIBYUV_INCLUDE_DIR STREQUAL "/usr/include")
    list(APPEND _peer_includes -I${WQCSC_LIBYUV_INCLUDE_DIR})
  endif()
  foreach(order ours_first peers_first)
    add_test(NAME include_peers_${order}_c
      COMMAND ${CMAKE_C_COMPILER} -std=c99 -Wall -Wextra -Werror -fsyntax-only ${_peer_includes}
              ${_peers}/${order}.c)
    add_test(NAME include_peers_${order}_cpp
      COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -Wall -Wextra -Werror -fsyntax-only ${_peer_includes}
              ${_peers}/${order}.cpp)
  endforeach()
  # The sample moves against libyuv's, where its library is there too.
  find_library(WQCSC_LIBYUV_LIBRARY yuv)
  if(WQCSC_LIBYUV_LIBRARY)
    wqcsc_test(libyuv_moves_test SOURCES ${_peers}/libyuv_moves_test.cpp)
    target_include_directories(libyuv_moves_test PRIVATE ${WQCSC_LIBYUV_INCLUDE_DIR})
    target_link_libraries(libyuv_moves_test PRIVATE ${WQCSC_LIBYUV_LIBRARY})
  endif()
else()
  # Skipped, not passed: ctest shows it.
  add_test(NAME include_peers
    COMMAND ${CMAKE_COMMAND} -E echo "include_peers: libyuv.h not found (install libyuv-dev); skipped")
  set_tests_properties(include_peers PROPERTIES SKIP_REGULAR_EXPRESSION "skipped")
endif()

# Centre-sited linear upsampling against libjpeg-turbo's decoder
# (libturbojpeg0-dev), where it is there.
find_path(WQCSC_TURBOJPEG_INCLUDE_DIR turbojpeg.h)
find_library(WQCSC_TURBOJPEG_LIBRARY turbojpeg)
if(WQCSC_TURBOJPEG_INCLUDE_DIR AND WQCSC_TURBOJPEG_LIBRARY)
  wqcsc_test(turbojpeg_upsampling_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/turbojpeg_upsampling_test.cpp)
  target_link_libraries(turbojpeg_upsampling_test PRIVATE ${WQCSC_TURBOJPEG_LIBRARY})
else()
  add_test(NAME turbojpeg_upsampling
    COMMAND ${CMAKE_COMMAND} -E echo "turbojpeg_upsampling: turbojpeg.h not found (install libturbojpeg0-dev); skipped")
  set_tests_properties(turbojpeg_upsampling PROPERTIES SKIP_REGULAR_EXPRESSION "skipped")
endif()
