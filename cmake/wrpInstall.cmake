# Install rules, the CMake package (find_package(wrp) -> wrp::wrp) and the
# pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS wrp EXPORT wrpTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES include/wrp.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(WRP_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/wrp)
install(EXPORT wrpTargets NAMESPACE wrp:: DESTINATION ${WRP_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/wrpConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/wrpConfig.cmake INSTALL_DESTINATION ${WRP_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/wrpConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/wrpConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/wrpConfigVersion.cmake
        DESTINATION ${WRP_CMAKE_DIR})

# The .pc file finds its prefix relative to itself, so the package stays
# usable when the install tree is moved or installed with --prefix.
file(RELATIVE_PATH WRP_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" WRP_PC_TO_PREFIX "${WRP_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/wrp.pc.in ${CMAKE_CURRENT_BINARY_DIR}/wrp.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/wrp.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# MSVC users build their import library from the .def file.
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/src/interface/wrp.def DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
