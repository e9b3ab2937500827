# SPDX-License-Identifier: MIT
# What the Windows toolchains share: the target (KESTRAWING_MINGW_TARGET, set by the toolchain
# file before it includes this one: i686-w64-mingw32 or x86_64-w64-mingw32), the resource
# compiler, MinGW-w64's folder for libraries and headers (found beside its GCC), and wine to run
# what they build. The `wine` launcher runs 32-bit and 64-bit programs alike.
set(CMAKE_SYSTEM_NAME Windows)
if(KESTRAWING_MINGW_TARGET MATCHES "^x86_64")
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
else()
  set(CMAKE_SYSTEM_PROCESSOR x86)
endif()
set(CMAKE_RC_COMPILER ${KESTRAWING_MINGW_TARGET}-windres)
find_program(KESTRAWING_MINGW_GCC ${KESTRAWING_MINGW_TARGET}-gcc-posix REQUIRED)
# The GCC's runtime folder, and the target folder beside its bin folder.
execute_process(COMMAND ${KESTRAWING_MINGW_GCC} -print-libgcc-file-name
  OUTPUT_VARIABLE mingw_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(mingw_gcc_dir "${mingw_libgcc}" DIRECTORY)
get_filename_component(mingw_prefix "${KESTRAWING_MINGW_GCC}" DIRECTORY)
get_filename_component(mingw_prefix "${mingw_prefix}" DIRECTORY)
set(KESTRAWING_MINGW_ROOT ${mingw_prefix}/${KESTRAWING_MINGW_TARGET} CACHE PATH
  "MinGW-w64's folder of Windows headers and libraries for the target")
set(CMAKE_FIND_ROOT_PATH ${KESTRAWING_MINGW_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
