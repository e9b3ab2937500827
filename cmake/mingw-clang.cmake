# SPDX-License-Identifier: MIT
# What both clang toolchains share: clang for KESTRAWING_MINGW_TARGET (set by the toolchain file
# before it includes this one), on the C and C++ runtimes of Debian's MinGW-w64 GCC (posix-thread
# variant).
include(${CMAKE_CURRENT_LIST_DIR}/mingw-target.cmake)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${KESTRAWING_MINGW_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${KESTRAWING_MINGW_TARGET})
set(CMAKE_SYSROOT ${KESTRAWING_MINGW_ROOT})
# clang would find LLVM's objdump, whose output the module-file checks do not read.
set(CMAKE_OBJDUMP ${KESTRAWING_MINGW_TARGET}-objdump CACHE FILEPATH "")
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES
  ${mingw_gcc_dir}/include/c++ ${mingw_gcc_dir}/include/c++/${KESTRAWING_MINGW_TARGET})
# GCC's own crtbegin.o and crtend.o register the unwind tables that exceptions need; the MinGW
# ones that clang would take otherwise do not.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-B${mingw_gcc_dir} -L${mingw_gcc_dir}")
endforeach()
# GCC's posix-thread runtimes need winpthread after them, which only g++ itself adds.
set(CMAKE_CXX_STANDARD_LIBRARIES "-lstdc++ -lgcc -lgcc_eh -lpthread")
