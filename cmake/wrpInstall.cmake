# Install rules, the CMake package (find_package(wrp) -> wrp::wrp) and the
# pkg-config file. Every installed file belongs to a component, one per
# package of scripts/package.sh: libwrp (the shared library), dev (headers,
# link names, the CMake package, pkg-config), and those of the camera
# library, the tool, the plugin and the Python package.
include(CMakePackageConfigHelpers)

install(TARGETS wrp EXPORT wrpTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT libwrp
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libwrp NAMELINK_COMPONENT dev
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(FILES include/wrp.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)

set(WRP_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/wrp)
install(EXPORT wrpTargets NAMESPACE wrp:: DESTINATION ${WRP_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/wrpConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/wrpConfig.cmake INSTALL_DESTINATION ${WRP_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/wrpConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/wrpConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/wrpConfigVersion.cmake
        DESTINATION ${WRP_CMAKE_DIR} COMPONENT dev)

# The .pc file finds its prefix relative to itself, so the package stays
# usable when the install tree is moved or installed with --prefix.
file(RELATIVE_PATH WRP_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" WRP_PC_TO_PREFIX "${WRP_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/wrp.pc.in ${CMAKE_CURRENT_BINARY_DIR}/wrp.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/wrp.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

# MSVC users build their import library from the .def file.
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/src/interface/wrp.def DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
endif()
