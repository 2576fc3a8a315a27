# Cross-compiles the Windows build with MinGW-w64 and runs its tests under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The compilers with the POSIX thread model: GoogleTest needs std::mutex, which
# the win32 thread model of GCC 12 lacks. The tool itself starts no threads.
# Distributions that ship one thread model only name their compilers plainly.
set(TALLOWMERE_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${TALLOWMERE_MINGW_PREFIX}-gcc-posix ${TALLOWMERE_MINGW_PREFIX}-gcc)
find_program(CMAKE_CXX_COMPILER NAMES ${TALLOWMERE_MINGW_PREFIX}-g++-posix ${TALLOWMERE_MINGW_PREFIX}-g++)
find_program(CMAKE_RC_COMPILER NAMES ${TALLOWMERE_MINGW_PREFIX}-windres)

# Every executable, the tests included, carries its runtime: nothing needs the
# MinGW DLLs on the PATH of Windows or of the Wine prefix. The linker leaves the
# PE header's time stamp at 0, so the same sources link to the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

# The target's headers and libraries lie beside the compiler's bin folder.
get_filename_component(TALLOWMERE_MINGW_BIN "${CMAKE_CXX_COMPILER}" DIRECTORY)
get_filename_component(CMAKE_FIND_ROOT_PATH "${TALLOWMERE_MINGW_BIN}/../${TALLOWMERE_MINGW_PREFIX}" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TALLOWMERE_WINE NAMES wine wine64)
if(TALLOWMERE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TALLOWMERE_WINE})
endif()
