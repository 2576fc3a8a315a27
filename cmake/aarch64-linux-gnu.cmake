# Cross-compiles the 64-bit ARM Linux build with Debian's aarch64-linux-gnu
# toolchain and runs its tests under QEMU's user-mode emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(TALLOWMERE_CROSS_PREFIX aarch64-linux-gnu)
find_program(CMAKE_C_COMPILER NAMES ${TALLOWMERE_CROSS_PREFIX}-gcc)
find_program(CMAKE_CXX_COMPILER NAMES ${TALLOWMERE_CROSS_PREFIX}-g++)

# The target's C library, C++ library and headers: Debian installs them under
# /usr/aarch64-linux-gnu (libc6-dev-arm64-cross and friends).
set(TALLOWMERE_TARGET_ROOT /usr/${TALLOWMERE_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH ${TALLOWMERE_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The binaries stay dynamically linked, as Debian's arm64 packages are: QEMU
# takes the target's dynamic loader and libraries from the target root (-L).
find_program(TALLOWMERE_QEMU NAMES qemu-aarch64-static qemu-aarch64)
if(TALLOWMERE_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TALLOWMERE_QEMU} -L ${TALLOWMERE_TARGET_ROOT})
endif()
