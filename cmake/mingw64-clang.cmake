# SPDX-License-Identifier: MIT
# Cross build for x64 Windows with clang: the 64-bit Kestrawing.gau from the other compiler.
set(KESTRAWING_MINGW_TARGET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-clang.cmake)
set(CMAKE_C_FLAGS_INIT "-fms-extensions")
set(CMAKE_CXX_FLAGS_INIT "-fms-extensions")
