# SPDX-License-Identifier: MIT
# compare_traces(EXPECTED ACTUAL WHAT SCENARIO...): requires each scenario's elements.trace and
# sound.trace under the ACTUAL run folder to equal those under EXPECTED, byte for byte; otherwise
# stops the script with each trace that differs, followed by WHAT (which run differs from which)
# and the diff.
function(compare_traces expected actual what)
  set(differing "")
  foreach(scenario IN LISTS ARGN)
    get_filename_component(name "${scenario}" NAME_WE)
    foreach(trace elements.trace sound.trace)
      set(expected_file "${expected}/${name}/${trace}")
      set(actual_file "${actual}/${name}/${trace}")
      execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${expected_file}" "${actual_file}"
        RESULT_VARIABLE same)
      if(NOT same EQUAL 0)
        execute_process(COMMAND diff -u "${expected_file}" "${actual_file}" OUTPUT_VARIABLE changes)
        string(SUBSTRING "${changes}" 0 4000 changes)
        string(APPEND differing "${name}/${trace} ${what}:\n${changes}\n")
      endif()
    endforeach()
  endforeach()
  if(differing)
    message(FATAL_ERROR "${differing}")
  endif()
endfunction()
