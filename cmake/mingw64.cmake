# SPDX-License-Identifier: MIT
# Cross build for x64 Windows with Debian's MinGW-w64 (posix-thread variant): the 64-bit
# Kestrawing.gau for the 64-bit simulators.
set(KESTRAWING_MINGW_TARGET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-target.cmake)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
