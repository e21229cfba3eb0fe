# cmake -P: the automatic parts (GStreamer plugin, Python module) are probed
# at every configure. A scratch build is configured first with GStreamer's
# pkg-config files and the system's CMake packages out of sight (no pybind11),
# as before their packages are installed, then again with them in sight: the
# second configure must build both, from the same cache.
file(REMOVE_RECURSE ${WORK_DIR})
set(common -S ${SOURCE_DIR} -B ${WORK_DIR} -G ${GENERATOR} -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
  -DWRP_BUILD_TESTS=OFF -DWRP_BUILD_TOOLS=OFF)
if(MAKE_PROGRAM)
  list(APPEND common -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
endif()

function(configure expect_parts)
  execute_process(COMMAND ${CMAKE_COMMAND} ${ARGN} ${common}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "configure failed (${rc}):\n${out}\n${err}")
  endif()
  file(READ ${WORK_DIR}/compile_commands.json commands)
  foreach(source plugins/gstreamer/plugin.c python/src/module.cpp)
    string(FIND "${commands}" "${SOURCE_DIR}/${source}" at)
    if(expect_parts AND at EQUAL -1)
      message(FATAL_ERROR "the second configure does not build ${source}:\n${out}")
    elseif(NOT expect_parts AND NOT at EQUAL -1)
      message(FATAL_ERROR "${source} is built although its packages were hidden:\n${out}")
    endif()
  endforeach()
endfunction()

set(hide ${WORK_DIR}/hide-system-packages.cmake)
file(WRITE ${hide} "set(CMAKE_IGNORE_PREFIX_PATH \"/;/usr;/usr/local\" CACHE STRING \"\")\n")
configure(OFF -E env PKG_CONFIG_LIBDIR=${WORK_DIR}/no-pc-files ${CMAKE_COMMAND} -C ${hide})
configure(ON -UCMAKE_IGNORE_PREFIX_PATH)
