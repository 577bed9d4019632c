# Cross-building hexgame.exe for 64-bit Windows with Debian's MinGW-w64
# (g++-mingw-w64-x86-64-posix: the posix-thread compiler, whose C++ library
# has std::thread and std::mutex, which GoogleTest needs).
#
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake
#
# The runtime libraries are linked statically, so the program needs no DLL
# beyond those of Windows itself. Where Wine is installed, the tests of the
# build run under it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HEXGAME_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HEXGAME_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HEXGAME_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${HEXGAME_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${HEXGAME_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread inside the executable.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest and the GoogleTest discovery start Windows programs through Wine.
find_program(HEXGAME_WINE NAMES wine64 wine)
if(HEXGAME_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${HEXGAME_WINE})
endif()
