# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for 64-bit Windows with mingw-w64 (Debian: g++-mingw-w64-x86-64-posix).
#   cmake -S . -B build/win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake
# The -posix compilers are required: the -win32 thread model has no std::thread.
# Test binaries run through Wine (CMAKE_CROSSCOMPILING_EMULATOR), so ctest
# works as in a native build.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAVRO_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${TAVRO_MINGW_TRIPLE}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${TAVRO_MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${TAVRO_MINGW_TRIPLE}-windres)
find_program(CMAKE_AR NAMES ${TAVRO_MINGW_TRIPLE}-gcc-ar-posix ${TAVRO_MINGW_TRIPLE}-ar)
find_program(CMAKE_RANLIB NAMES ${TAVRO_MINGW_TRIPLE}-gcc-ranlib-posix ${TAVRO_MINGW_TRIPLE}-ranlib)

set(CMAKE_FIND_ROOT_PATH /usr/${TAVRO_MINGW_TRIPLE})
# A wxWidgets for Windows (scripts/build-wxmsw) is a root too: the libraries
# its wx-config names (libpng) are found there.
if(wxWidgets_CONFIG_EXECUTABLE)
  get_filename_component(_tavro_wx_prefix "${wxWidgets_CONFIG_EXECUTABLE}" DIRECTORY)
  get_filename_component(_tavro_wx_prefix "${_tavro_wx_prefix}" DIRECTORY)
  list(APPEND CMAKE_FIND_ROOT_PATH "${_tavro_wx_prefix}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GCC 12 warns falsely about overlapping copies in "text" + std::string at
# -O3 (its bug 105329); the warning says nothing about this code.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")

# Every program links the GCC runtime, the C++ library and winpthread
# statically: the .exe needs nothing beyond Windows' own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian's wine64 loader runs 64-bit programs without the 32-bit half;
# the `wine` wrapper is the fallback elsewhere.
find_program(TAVRO_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT TAVRO_WINE)
  find_program(TAVRO_WINE NAMES wine64 wine)
endif()
# Every Wine start (test discovery, each test) goes through scripts/wine-run,
# which runs a program again only when Wine failed to start it.
if(TAVRO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run ${TAVRO_WINE})
endif()

# Google Benchmark has no Windows build on Debian; benchmarks are a host matter.
set(TAVRO_BUILD_BENCH OFF CACHE BOOL "Build the benchmarks")
