# Fails unless the shared library exports exactly the four WRP_ functions.
# With OBJDUMP given, LIB is a Windows DLL: its export table is read with
# `objdump -p`, and it must import nothing but system DLLs (its C++ runtime
# is linked in).
set(expected WRP_CreateHandle WRP_DestroyHandle WRP_InitialCorrectionInfo WRP_ProcessCorrection)

function(read_output var)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}")
  endif()
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

set(names)
if(OBJDUMP)
  read_output(out ${OBJDUMP} -p ${LIB})
  # "[Ordinal/Name Pointer] Table" lists one "\t[   n] name" line per export.
  # The bracketed indices are dropped before the names become a list, since
  # CMake does not split a list inside brackets.
  string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(\t\\[ *[0-9]+\\] [^\n]+\n)*" table "${out}")
  string(REPLACE "[Ordinal/Name Pointer] Table\n" "" table "${table}")
  string(REGEX REPLACE "\t\\[ *[0-9]+\\] ([^\n]+)\n" "\\1;" names "${table}")
  string(REGEX REPLACE ";$" "" names "${names}")

  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${out}")
  set(foreign)
  foreach(import IN LISTS imports)
    string(SUBSTRING "${import}" 10 -1 dll)
    string(TOLOWER "${dll}" dll_lower)
    if(NOT dll_lower MATCHES "^(kernel32|msvcrt|api-ms-win-crt-[a-z0-9-]+)\\.dll$")
      list(APPEND foreign ${dll})
    endif()
  endforeach()
  if(foreign)
    message(FATAL_ERROR "imports non-system DLLs: ${foreign}")
  endif()
  if(NOT imports)
    message(FATAL_ERROR "no import table found in ${LIB}")
  endif()
else()
  read_output(out nm -D --defined-only ${LIB})
  string(REGEX MATCHALL "[^\n]+" lines "${out}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^.* " "" name "${line}")
    list(APPEND names ${name})
  endforeach()
endif()

list(SORT names)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exported symbols: ${names}\nexpected: ${expected}")
endif()
