# Runs the C consumer linked against wrp_camera.dll (under EMULATOR when
# cross-compiling): it must succeed and print nothing, the library neither.
execute_process(COMMAND ${EMULATOR} ${EXE} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "consumer failed (${rc}):\n${err}")
endif()
if(NOT out STREQUAL "")
  message(FATAL_ERROR "standard output was not empty: ${out}")
endif()
