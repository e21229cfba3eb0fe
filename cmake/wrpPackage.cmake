# Debian packages (scripts/package.sh runs cpack in a build configured for
# /usr): one package per install component, split as Debian splits a library.
#   libwrp0            libwrp.so.0                     (component libwrp)
#   libwrp-camera0     libwrp_camera.so.0              (libwrp-camera)
#   libwrp-dev         headers, link names, CMake package, pkg-config (dev)
#   wrp-tools          /usr/bin/wrp                    (tools)
#   gstreamer1.0-wrp   the element, in GStreamer's plugin directory (gstreamer)
#   python3-wrp        the package wrp in /usr/lib/python3/dist-packages (python)
# dpkg-shlibdeps adds the system libraries each one links; the packages'
# dependencies on one another are stated here, at this exact version.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wrp)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "wrp developers <wrp-developers@localhost>")
# Each package's summary is the first line of its own description: CPack puts
# the project's summary before it unless that is CPack's own default.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_NAME} built using CMake")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Our own libraries are found in the build tree; their packages are named below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")

# A cross build (scripts/package.sh --arch arm64) names the target's
# architecture; dpkg-shlibdeps reads the host's package database, which has
# no target libraries, so the C and C++ runtimes the binaries link are named
# here instead (glibc 2.35 and GCC 12's libstdc++ are the newest symbol
# versions they use).
set(wrp_deb_runtime "")
if(CMAKE_CROSSCOMPILING)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${WRP_DEB_ARCHITECTURE})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
  set(wrp_deb_runtime "libc6 (>= 2.35), libstdc++6 (>= 12), libgcc-s1 (>= 3.0)")
endif()

set(wrp_deb_version "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
set(wrp_deb_libwrp "libwrp${PROJECT_VERSION_MAJOR} (= ${wrp_deb_version})")
set(wrp_deb_camera "libwrp-camera${PROJECT_VERSION_MAJOR} (= ${wrp_deb_version})")

# component, package name, section, dependencies besides the shared libraries
# linked, summary, description
function(wrp_deb_package component name section depends summary description)
  string(TOUPPER ${component} key)
  set(CPACK_DEBIAN_${key}_PACKAGE_NAME ${name} PARENT_SCOPE)
  set(CPACK_DEBIAN_${key}_PACKAGE_SECTION ${section} PARENT_SCOPE)
  if(wrp_deb_runtime AND NOT component STREQUAL "dev")
    if(depends)
      set(depends "${wrp_deb_runtime}, ${depends}")
    else()
      set(depends "${wrp_deb_runtime}")
    endif()
  endif()
  set(CPACK_DEBIAN_${key}_PACKAGE_DEPENDS "${depends}" PARENT_SCOPE)
  set(CPACK_DEBIAN_${key}_DESCRIPTION "${summary}\n${description}" PARENT_SCOPE)
endfunction()

set(wrp_deb_about "wrp corrects the frames of fisheye cameras through int32 lookup maps built once per view.")
wrp_deb_package(libwrp libwrp${PROJECT_VERSION_MAJOR} libs ""
  "fisheye frame correction in eighteen modes (shared library)"
  "${wrp_deb_about} This four-function C library corrects 8-bit YUV 4:2:0 frames in eighteen modes.")
wrp_deb_package(libwrp-camera libwrp-camera${PROJECT_VERSION_MAJOR} libs ""
  "fisheye camera correction to any view (shared library)"
  "${wrp_deb_about} The camera library: lens models, views in degrees, bilinear sampling, fill, bands.")
wrp_deb_package(dev libwrp-dev libdevel "${wrp_deb_libwrp}, ${wrp_deb_camera}"
  "fisheye frame correction (development files)"
  "${wrp_deb_about} Headers, link names, the CMake package wrp and the pkg-config files wrp and wrp_camera.")
wrp_deb_package(tools wrp-tools video "${wrp_deb_libwrp}, ${wrp_deb_camera}, fonts-dejavu-core"
  "fisheye frame correction (command-line tool)"
  "${wrp_deb_about} The wrp tool corrects pictures, Y4M and raw video and makes contact sheets.")
wrp_deb_package(gstreamer gstreamer1.0-wrp video "${wrp_deb_camera}"
  "fisheye camera correction (GStreamer element wrpcorrect)"
  "${wrp_deb_about} The element wrpcorrect corrects raw I420, YV12, NV12 and NV21 video.")
set(CPACK_COMPONENTS_ALL libwrp libwrp-camera dev)
if(WRP_BUILD_TOOLS)
  list(APPEND CPACK_COMPONENTS_ALL tools)
endif()
if(WRP_BUILD_GSTREAMER)
  list(APPEND CPACK_COMPONENTS_ALL gstreamer)
endif()
if(WRP_BUILD_PYTHON)
  # The extension is built for this python3 only.
  set(wrp_python_this ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR})
  math(EXPR wrp_python_next_minor "${Python3_VERSION_MINOR} + 1")
  set(wrp_python_next ${Python3_VERSION_MAJOR}.${wrp_python_next_minor})
  wrp_deb_package(python python3-wrp python
    "${wrp_deb_camera}, python3 (>= ${wrp_python_this}), python3 (<< ${wrp_python_next}), python3-numpy"
    "fisheye camera correction (Python 3 package)"
    "${wrp_deb_about} The package wrp corrects numpy frames.")
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()
include(CPack)
