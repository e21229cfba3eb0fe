# gst-inspect-1.0 wrpcorrect lists the four formats and loads from the build
# tree (GST_PLUGIN_PATH set by the test), or, given PREFIX, from a scratch
# install of the library and the plugin, which finds the library through its
# own run path (no LD_LIBRARY_PATH).
if(PREFIX)
  file(REMOVE_RECURSE ${PREFIX})
  foreach(component libwrp-camera gstreamer)
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                            --component ${component} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "install of ${component} failed")
    endif()
  endforeach()
  if(NOT EXISTS ${PREFIX}/${PLUGIN_DIR}/libgstwrp.so)
    message(FATAL_ERROR "no ${PREFIX}/${PLUGIN_DIR}/libgstwrp.so")
  endif()
  set(ENV{GST_PLUGIN_PATH} ${PREFIX}/${PLUGIN_DIR})
  set(ENV{GST_REGISTRY} ${PREFIX}/registry.bin)
  unset(ENV{LD_LIBRARY_PATH})
endif()
execute_process(COMMAND ${INSPECT} wrpcorrect RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gst-inspect-1.0 wrpcorrect failed (${rc}): ${err}")
endif()
foreach(expected "I420" "YV12" "NV12" "NV21" "libgstwrp.so" "Version +${VERSION}\n" "License +MIT/X11\n"
                 "Origin URL +${ORIGIN}\n")
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "gst-inspect-1.0 wrpcorrect does not show ${expected}:\n${out}")
  endif()
endforeach()
