# SPDX-License-Identifier: MIT
# Cross build for x64 Windows with clang: the 64-bit Kestrawing.gau from the other compiler.
set(KESTRAWING_MINGW_TARGET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-clang.cmake)
# clang would turn std::round of a float widened to double into roundf, and MinGW-w64's roundf
# takes some values just below one half up (0.49999997 to 1): the readouts round in double, as
# in GCC's build.
set(CMAKE_C_FLAGS_INIT "-fms-extensions -fno-builtin-round")
set(CMAKE_CXX_FLAGS_INIT "-fms-extensions -fno-builtin-round")
