# SPDX-License-Identifier: MIT
# Runs the shipped scenarios through the native module and through the real Kestrawing.gau under
# wine, and requires the element-state and sound traces to be identical byte for byte.
# -D NATIVE_TRACE=... WIN32_TRACE=... WIN32_MODULE=... OUT=... SCENARIOS="a.json;b.json"
foreach(needed WIN32_TRACE WIN32_MODULE)
  if(NOT EXISTS "${${needed}}")
    message("trace identity skipped: ${${needed}} is not built; build the win32 preset first "
            "(cmake --preset win32 && cmake --build --preset win32)")
    return()
  endif()
endforeach()

file(REMOVE_RECURSE "${OUT}")
set(ENV{WINEDEBUG} -all)
execute_process(COMMAND "${NATIVE_TRACE}" --out "${OUT}/native" ${SCENARIOS}
  RESULT_VARIABLE native_result ERROR_VARIABLE native_errors OUTPUT_QUIET)
execute_process(COMMAND wine "${WIN32_TRACE}" --module "${WIN32_MODULE}" --out "${OUT}/win32" ${SCENARIOS}
  RESULT_VARIABLE win32_result ERROR_VARIABLE win32_errors OUTPUT_QUIET)
if(NOT native_result EQUAL 0 OR NOT win32_result EQUAL 0)
  message(FATAL_ERROR "a run failed: native ${native_result}: ${native_errors}\n"
                      "win32 ${win32_result}: ${win32_errors}")
endif()

set(differing "")
foreach(scenario IN LISTS SCENARIOS)
  get_filename_component(name "${scenario}" NAME_WE)
  foreach(trace elements.trace sound.trace)
    set(native_file "${OUT}/native/${name}/${trace}")
    set(win32_file "${OUT}/win32/${name}/${trace}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${native_file}" "${win32_file}"
      RESULT_VARIABLE same)
    if(NOT same EQUAL 0)
      execute_process(COMMAND diff -u "${native_file}" "${win32_file}" OUTPUT_VARIABLE changes)
      string(SUBSTRING "${changes}" 0 4000 changes)
      string(APPEND differing "${name}/${trace} differs:\n${changes}\n")
    endif()
  endforeach()
endforeach()
if(differing)
  message(FATAL_ERROR "${differing}")
endif()
message("traces identical: ${SCENARIOS}")
