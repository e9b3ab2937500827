# SPDX-License-Identifier: MIT
# Cross build for 32-bit Windows with Debian's MinGW-w64 (posix-thread variant).
set(KESTRAWING_MINGW_TARGET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-target.cmake)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
# GaugeSound.dll runs in the simulator on every Windows the guide names, Windows XP among them, so
# it is compiled and linked on GCC's win32-thread runtimes: the posix-thread ones need winpthreads,
# which imports GetTickCount64 and other functions XP lacks. With -B, this GCC takes that
# variant's compiler, headers and libraries.
find_program(KESTRAWING_MINGW_WIN32_THREADS_GCC i686-w64-mingw32-gcc-win32 REQUIRED)
execute_process(COMMAND ${KESTRAWING_MINGW_WIN32_THREADS_GCC} -print-libgcc-file-name
  OUTPUT_VARIABLE win32_threads_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(win32_threads_dir "${win32_threads_libgcc}" DIRECTORY)
set(KESTRAWING_XP_RUNTIME_OPTION -B${win32_threads_dir}/ CACHE STRING
  "The GCC option that builds on the win32-thread runtimes, for what must load on Windows XP")
