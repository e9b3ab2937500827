# SPDX-License-Identifier: MIT
# Every C and C++ source of the repository laid out as .clang-format says.
#   cmake -DSOURCE=<repository> -DCLANG_FORMAT=<clang-format> -P source_format.cmake
cmake_minimum_required(VERSION 3.25)

file(GLOB_RECURSE sources RELATIVE "${SOURCE}" "${SOURCE}/*.cpp" "${SOURCE}/*.h")
list(FILTER sources EXCLUDE REGEX "^(build|dist|\\.git)/")
list(TRANSFORM sources PREPEND "${SOURCE}/")
execute_process(COMMAND ${CLANG_FORMAT} --style=file --dry-run --Werror ${sources}
  RESULT_VARIABLE status ERROR_VARIABLE complaints)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${complaints}\nthese sources are not laid out as .clang-format says; "
    "clang-format --style=file -i <file> lays one out")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources laid out as .clang-format says")
