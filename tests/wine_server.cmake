# SPDX-License-Identifier: MIT
# One wine server for all the wine programs of a test run. Left to itself, the server of a prefix
# ends as soon as its last program does and the next program starts a new one; with tests in
# parallel, a program that connects while the old server is going down dies with "wine client
# error:0: recvmsg: Connection reset by peer". Started persistent before the first wine test and
# ended after the last, the server never goes down under a running test.
#   cmake -DMODE=start|stop -DWINESERVER=<wineserver> -DWINEBOOT=<wineboot> -DSTATE=<file> -P wine_server.cmake
# STATE records that this run started the server, so only a server of ours is ever ended; one left
# by a run that was interrupted is taken over by the next.
cmake_minimum_required(VERSION 3.25)

if(DEFINED ENV{WINEPREFIX})
  set(prefix "$ENV{WINEPREFIX}")
else()
  set(prefix "$ENV{HOME}/.wine")
endif()

if(MODE STREQUAL "stop")
  if(EXISTS "${STATE}")
    execute_process(COMMAND ${WINESERVER} -k)
    file(REMOVE "${STATE}")
    message(STATUS "ended the tests' wine server for ${prefix}")
  endif()
  return()
endif()

if(NOT MODE STREQUAL "start")
  message(FATAL_ERROR "MODE must be start or stop, got '${MODE}'")
endif()
# A server already running (a wine program's, or one still lingering after wineboot) is waited
# for, a bounded time: a server of someone else's is never ended here.
foreach(attempt RANGE 3)
  # The server, and the prefix's system processes that live as long as it does, get no output of
  # a test's: CTest waits for every holder of a test's output to end.
  execute_process(COMMAND sh -c "exec \"$0\" -p </dev/null >/dev/null 2>&1" ${WINESERVER}
    RESULT_VARIABLE started)
  if(started EQUAL 0)
    file(WRITE "${STATE}" "${prefix}")
    execute_process(COMMAND sh -c "exec \"$0\" </dev/null >/dev/null 2>&1" ${WINEBOOT})
    message(STATUS "started a wine server for ${prefix} that lasts until the tests end")
    return()
  endif()
  if(EXISTS "${STATE}")
    file(READ "${STATE}" recorded)
    if(recorded STREQUAL prefix)
      message(STATUS "the wine server an earlier run started for ${prefix} is kept")
      return()
    endif()
  endif()
  execute_process(COMMAND timeout 10 ${WINESERVER} -w)
endforeach()
message(FATAL_ERROR "a wine server is running for ${prefix} and did not end within 40 s: the wine "
  "tests need one of their own for the whole run; end the wine programs using that prefix, or set "
  "WINEPREFIX to another folder")
