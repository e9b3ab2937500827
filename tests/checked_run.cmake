# SPDX-License-Identifier: MIT
# checked_run(COMMAND...): runs a command of a test script and stops the script, with the
# command's output, if it fails.
function(checked_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}):\n${output}")
  endif()
endfunction()
