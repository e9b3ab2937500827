# SPDX-License-Identifier: MIT
# checked_run(COMMAND...): runs a command of a test script and stops the script, with the
# command's output, if it fails. The output goes through a file, not a pipe: a wine program may
# leave a process of the prefix running (its desktop) that keeps what it was given as its output,
# and a pipe would then never end.
function(checked_run)
  string(RANDOM LENGTH 12 token)
  set(log "${CMAKE_CURRENT_BINARY_DIR}/checked_run.${token}.log")
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_FILE "${log}" ERROR_FILE "${log}")
  file(READ "${log}" output)
  file(REMOVE "${log}")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}):\n${output}")
  endif()
endfunction()
