# Runs the C consumer that is linked against wrp.dll through its import
# library (under EMULATOR when cross-compiling) and checks its standard
# output byte for byte: the one corrected frame prints exactly one line,
# which the C runtime's text mode ends in CRLF. (The output goes through a
# file because execute_process would turn CRLF into LF.)
set(out_file ${EXE}.stdout)
execute_process(COMMAND ${EMULATOR} ${EXE} RESULT_VARIABLE rc OUTPUT_FILE ${out_file}
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "consumer failed (${rc}):\n${err}")
endif()
file(READ ${out_file} out HEX)
string(HEX "CPU version\r\n" expected)
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "standard output was (hex) ${out}, expected ${expected}")
endif()
