# SPDX-License-Identifier: MIT
# The page's icon as the page carries it (preview/live/page/icon.png) is what the icon program
# makes of the monitor's face now, so that it never drifts from the face; the Windows builds,
# which cannot draw it, put the same file into their program.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${PROGRAM} ${FACE} ${SCRATCH}/icon.png 32 RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the icon program failed: ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH}/icon.png ${COMMITTED} RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${COMMITTED} differs from what the icon program makes of ${FACE} now: copy "
    "${SCRATCH}/icon.png over it")
endif()
