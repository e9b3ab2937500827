# SPDX-License-Identifier: MIT
# Cross build for 32-bit Windows with clang. Microsoft-style asm blocks are on, as Visual Studio
# has them.
set(KESTRAWING_MINGW_TARGET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-clang.cmake)
set(CMAKE_C_FLAGS_INIT "-fms-extensions -fasm-blocks")
set(CMAKE_CXX_FLAGS_INIT "-fms-extensions -fasm-blocks")
