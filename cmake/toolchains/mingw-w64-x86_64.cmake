# Cross build for 64-bit Windows with Debian's mingw-w64 toolchain
# (packages gcc-mingw-w64-x86-64-posix and g++-mingw-w64-x86-64-posix).
#
# The -posix compilers are named explicitly: the default -win32 thread model
# has no std::mutex, which GoogleTest needs. When Wine is installed, CTest runs
# the cross-built tests through it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(WRP_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${WRP_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WRP_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${WRP_MINGW_TRIPLET}-windres)

# Libraries and headers come from the target's sysroot only; build tools from
# the host.
set(CMAKE_FIND_ROOT_PATH /usr/${WRP_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(WRP_WINE wine)
  if(WRP_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${WRP_WINE})
  endif()
endif()
