# SPDX-License-Identifier: MIT
# What both 32-bit Windows toolchains share: the target, the resource compiler, MinGW-w64's
# folder for libraries and headers (found beside its GCC), and wine to run what they build.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
find_program(KESTRAWING_MINGW_GCC i686-w64-mingw32-gcc-posix REQUIRED)
# The GCC's runtime folder, and the target folder beside its bin folder.
execute_process(COMMAND ${KESTRAWING_MINGW_GCC} -print-libgcc-file-name
  OUTPUT_VARIABLE mingw_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(mingw_gcc_dir "${mingw_libgcc}" DIRECTORY)
get_filename_component(mingw_prefix "${KESTRAWING_MINGW_GCC}" DIRECTORY)
get_filename_component(mingw_prefix "${mingw_prefix}" DIRECTORY)
set(KESTRAWING_MINGW_ROOT ${mingw_prefix}/i686-w64-mingw32 CACHE PATH
  "MinGW-w64's folder of 32-bit Windows headers and libraries")
set(CMAKE_FIND_ROOT_PATH ${KESTRAWING_MINGW_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
