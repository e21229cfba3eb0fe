# Cross build for 64-bit ARM Linux with Debian's aarch64 toolchain (packages
# g++-aarch64-linux-gnu and libc6-arm64-cross, the target's C library under
# /usr/aarch64-linux-gnu).
#
# When qemu-user is installed, CTest (and gtest's test discovery) run the
# cross-built programs through qemu-aarch64, which finds the target's dynamic
# loader and libraries under the same prefix.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(WRP_ARM64_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${WRP_ARM64_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${WRP_ARM64_TRIPLET}-g++)
set(WRP_ARM64_SYSROOT /usr/${WRP_ARM64_TRIPLET})

# Libraries and headers come from the target's prefix only; build tools from
# the host.
set(CMAKE_FIND_ROOT_PATH ${WRP_ARM64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(WRP_QEMU_AARCH64 qemu-aarch64)
  if(WRP_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${WRP_QEMU_AARCH64} -L ${WRP_ARM64_SYSROOT})
  endif()
endif()
