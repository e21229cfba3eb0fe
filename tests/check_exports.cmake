# Checks the dynamic symbol tables of a built library or program:
#   cmake -DLIB=<binary> [-DDEF=<file.def>] [-DOBJDUMP=<objdump>]
#         [-DALLOWED_IMPORTS=<regex>] -P check_exports.cmake
# DEF: the binary exports exactly the names under EXPORTS in this .def file.
# OBJDUMP: the binary is a Windows PE file, read with `objdump -p`; it must
# import only DLLs whose lower-case name matches ALLOWED_IMPORTS (default:
# the system DLLs, since the C++ runtime is linked in). Without OBJDUMP the
# exports are read with `nm -D`.
if(NOT ALLOWED_IMPORTS)
  set(ALLOWED_IMPORTS "kernel32|msvcrt|api-ms-win-crt-[a-z0-9-]+")
endif()

function(read_output var)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}")
  endif()
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

# The names listed after EXPORTS, without comments (;) and ordinals (@n).
function(read_def_exports def var)
  file(STRINGS ${def} lines)
  set(names)
  set(in_exports FALSE)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ";.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "EXPORTS")
      set(in_exports TRUE)
    elseif(in_exports AND line MATCHES "^[A-Za-z_][A-Za-z0-9_]*")
      list(APPEND names ${CMAKE_MATCH_0})
    endif()
  endforeach()
  list(SORT names)
  set(${var} ${names} PARENT_SCOPE)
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
  if(NOT imports)
    message(FATAL_ERROR "no import table found in ${LIB}")
  endif()
  set(dlls)
  set(foreign)
  foreach(import IN LISTS imports)
    string(SUBSTRING "${import}" 10 -1 dll)
    list(APPEND dlls ${dll})
    string(TOLOWER "${dll}" dll_lower)
    if(NOT dll_lower MATCHES "^(${ALLOWED_IMPORTS})\\.dll$")
      list(APPEND foreign ${dll})
    endif()
  endforeach()
  message(STATUS "${LIB} imports: ${dlls}")
  if(foreign)
    message(FATAL_ERROR "${LIB} imports other DLLs: ${foreign}")
  endif()
elseif(DEF)
  read_output(out nm -D --defined-only ${LIB})
  string(REGEX MATCHALL "[^\n]+" lines "${out}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^.* " "" name "${line}")
    list(APPEND names ${name})
  endforeach()
endif()

if(DEF)
  read_def_exports(${DEF} expected)
  if(NOT expected)
    message(FATAL_ERROR "${DEF} lists no exports")
  endif()
  list(SORT names)
  if(NOT names STREQUAL expected)
    message(FATAL_ERROR "${LIB} exports: ${names}\nexpected (${DEF}): ${expected}")
  endif()
endif()
