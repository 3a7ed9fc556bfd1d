# SPDX-License-Identifier: BSD-3-Clause
# Install rules: the library and the stand-in imaging library, their headers,
# a pkg-config file and a CMake package giving the imported target wqcore::csc
# (which brings wqcore::tevimaging and both include directories along), and
# the licence (BSD-3-Clause) in the documentation directory.
# Everything installed is relocatable: `cmake --install <build> --prefix <dir>`
# may choose another prefix than the one configured.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(WQCSC_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/wqcore_csc)
set(WQCSC_LICENSE_FILE ${CMAKE_INSTALL_DOCDIR}/LICENSE)

# The installed library finds the stand-in imaging library beside itself.
set_target_properties(wqcore_csc PROPERTIES EXPORT_NAME csc INSTALL_RPATH "$ORIGIN" SPDX_LICENSE BSD-3-Clause)
set_target_properties(tevimaging PROPERTIES EXPORT_NAME tevimaging SPDX_LICENSE BSD-3-Clause)

install(TARGETS wqcore_csc tevimaging EXPORT wqcore_cscTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES
  ${PROJECT_SOURCE_DIR}/include/wqcore/csc.h
  ${PROJECT_SOURCE_DIR}/include/wqcore/frame.h
  ${PROJECT_SOURCE_DIR}/include/wqcore/threadpool.h
  ${PROJECT_SOURCE_DIR}/include/wqcore/export.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/wqcore)
install(FILES ${PROJECT_SOURCE_DIR}/platform/tevimaging/include/tevimaging/wqimage.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tevimaging)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(EXPORT wqcore_cscTargets NAMESPACE wqcore:: FILE wqcore_cscTargets.cmake
  DESTINATION ${WQCSC_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/wqcore_cscConfig.cmake.in
  ${PROJECT_BINARY_DIR}/wqcore_cscConfig.cmake INSTALL_DESTINATION ${WQCSC_CMAKE_DIR}
  PATH_VARS WQCSC_LICENSE_FILE)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/wqcore_cscConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/wqcore_cscConfig.cmake ${PROJECT_BINARY_DIR}/wqcore_cscConfigVersion.cmake
  DESTINATION ${WQCSC_CMAKE_DIR})

# pkg-config: the prefix is found from the .pc file's own place.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(WQCSC_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  # (any absolute stand-in for the prefix gives the same relative path)
  file(RELATIVE_PATH WQCSC_PC_UP "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" WQCSC_PC_UP "${WQCSC_PC_UP}")
  set(WQCSC_PC_PREFIX "\${pcfiledir}/${WQCSC_PC_UP}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/wqcore_csc.pc.in ${PROJECT_BINARY_DIR}/wqcore_csc.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/wqcore_csc.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
