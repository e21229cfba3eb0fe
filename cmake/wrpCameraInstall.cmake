# Install rules of the camera library: wrp_camera joins the wrp package
# (find_package(wrp) -> wrp::wrp_camera) and has its own pkg-config file.
install(TARGETS wrp_camera EXPORT wrpTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT libwrp-camera
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libwrp-camera NAMELINK_COMPONENT dev
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(FILES include/wrp_camera.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wrp_camera.pc.in
  ${CMAKE_CURRENT_BINARY_DIR}/wrp_camera.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/wrp_camera.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/src/camera_api/wrp_camera.def
          DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
endif()
