# cmake -P: installs the build into PREFIX and imports the module from there,
# away from the build tree: the installed module finds its library.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                OUTPUT_QUIET RESULT_VARIABLE status)
if(status)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env PYTHONPATH=${PREFIX}/${MODULE_DIR}
          ${PYTHON} -c "import wrp; print(wrp.__file__); wrp.Corrector((64, 48), mode=15)"
  WORKING_DIRECTORY ${PREFIX}
  OUTPUT_VARIABLE where OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(status OR NOT where MATCHES "^${PREFIX}/${MODULE_DIR}/wrp")
  message(FATAL_ERROR "the installed module did not import (${status}): ${where}")
endif()
if(NOT EXISTS ${PREFIX}/${MODULE_DIR}/wrp.pyi)
  message(FATAL_ERROR "wrp.pyi is not installed beside the module")
endif()
