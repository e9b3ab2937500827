# SPDX-License-Identifier: MIT
# Runs the shipped scenarios through the native module and through the real Kestrawing.gau under
# wine, beside a cdecl and a stdcall GaugeSound stand-in, and requires the element-state and sound
# traces to be identical byte for byte.
# -D NATIVE_TRACE=... WIN32_TRACE=... WIN32_MODULE=... GAUGE_SOUND_DIR=... OUT=... SCENARIOS="a.json;b.json"
#   GAUGE_SOUND_DIR holds the stand-ins as cdecl/GaugeSound.dll and stdcall/GaugeSound.dll.
foreach(needed WIN32_TRACE WIN32_MODULE)
  if(NOT EXISTS "${${needed}}")
    message("trace identity skipped: ${${needed}} is not built; build its preset first "
            "(cmake --preset win32 && cmake --build --preset win32, and the same for win32-clang)")
    return()
  endif()
endforeach()

file(REMOVE_RECURSE "${OUT}")
set(ENV{WINEDEBUG} -all)
set(conventions cdecl stdcall)
execute_process(COMMAND "${NATIVE_TRACE}" --out "${OUT}/native" ${SCENARIOS}
  RESULT_VARIABLE native_result ERROR_VARIABLE native_errors OUTPUT_QUIET)
if(NOT native_result EQUAL 0)
  message(FATAL_ERROR "the native run failed: ${native_result}: ${native_errors}")
endif()
foreach(convention IN LISTS conventions)
  execute_process(COMMAND wine "${WIN32_TRACE}" --module "${WIN32_MODULE}"
    --gauge-sound "${GAUGE_SOUND_DIR}/${convention}/GaugeSound.dll" --out "${OUT}/${convention}" ${SCENARIOS}
    RESULT_VARIABLE win32_result ERROR_VARIABLE win32_errors OUTPUT_QUIET)
  if(NOT win32_result EQUAL 0)
    message(FATAL_ERROR "the win32 run beside the ${convention} GaugeSound failed: ${win32_result}: ${win32_errors}")
  endif()
endforeach()

set(differing "")
foreach(scenario IN LISTS SCENARIOS)
  get_filename_component(name "${scenario}" NAME_WE)
  foreach(convention IN LISTS conventions)
    foreach(trace elements.trace sound.trace)
      set(native_file "${OUT}/native/${name}/${trace}")
      set(win32_file "${OUT}/${convention}/${name}/${trace}")
      execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${native_file}" "${win32_file}"
        RESULT_VARIABLE same)
      if(NOT same EQUAL 0)
        execute_process(COMMAND diff -u "${native_file}" "${win32_file}" OUTPUT_VARIABLE changes)
        string(SUBSTRING "${changes}" 0 4000 changes)
        string(APPEND differing "${name}/${trace} beside the ${convention} GaugeSound differs:\n${changes}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(differing)
  message(FATAL_ERROR "${differing}")
endif()
message("traces identical for ${WIN32_MODULE} beside cdecl and stdcall GaugeSound: ${SCENARIOS}")
