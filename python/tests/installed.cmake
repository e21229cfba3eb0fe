# cmake -P: installs the build into PREFIX and imports the package from there,
# away from the build tree: the installed extension finds its library, and the
# stubs and the package's own modules are installed beside it.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                OUTPUT_QUIET RESULT_VARIABLE status)
if(status)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH PYTHONPATH=${PREFIX}/${MODULE_DIR}
          ${PYTHON} -c "import wrp; print(wrp.__file__); wrp.Corrector((64, 48), mode=15)"
  WORKING_DIRECTORY ${PREFIX}
  OUTPUT_VARIABLE where OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(status OR NOT where STREQUAL "${PREFIX}/${MODULE_DIR}/wrp/__init__.py")
  message(FATAL_ERROR "the installed package did not import (${status}): ${where}")
endif()
foreach(file _wrp.pyi py.typed)
  if(NOT EXISTS ${PREFIX}/${MODULE_DIR}/wrp/${file})
    message(FATAL_ERROR "wrp/${file} is not installed beside the extension")
  endif()
endforeach()
