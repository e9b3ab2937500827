# SPDX-License-Identifier: MIT
# Waits until the file KESTRAWING_MEASURE_AFTER names is there, if it names one: tools/run-tests
# starts a build's timed tests while other builds still run, and makes the file once nothing but
# timed work runs. Tests that measure in real time from their first moment need this as a fixture.
#   cmake -P quiet_machine.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT "$ENV{KESTRAWING_MEASURE_AFTER}" STREQUAL "")
  while(NOT EXISTS "$ENV{KESTRAWING_MEASURE_AFTER}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.2)
  endwhile()
endif()
