# SPDX-License-Identifier: MIT
# The shipped scenarios through the real Kestrawing.gau beside our GaugeSound.dll under wine, in a
# folder laid out as a simulator's main folder (program, module, library and the demo's wave files
# under sound\Kestra\): every run ends cleanly, the sound session's pre-kill coming while a loop
# plays, with a device and with wine's audio drivers off, and the element traces are those of
# the run beside the stand-in, which records the calls our library cannot.
# -D TRACE=... MODULE=... GAUGE_SOUND=... STAND_IN=... MAKE_SOUNDS=... OUT=... SCENARIOS="a.json;b.json"
include(${CMAKE_CURRENT_LIST_DIR}/../checked_run.cmake)

file(REMOVE_RECURSE "${OUT}")
set(simulator "${OUT}/simulator")
file(MAKE_DIRECTORY "${simulator}/sound")
file(COPY "${TRACE}" "${MODULE}" "${GAUGE_SOUND}" DESTINATION "${simulator}")
get_filename_component(trace_name "${TRACE}" NAME)
get_filename_component(module_name "${MODULE}" NAME)
checked_run("${MAKE_SOUNDS}" "${simulator}/sound/Kestra")
set(ENV{WINEDEBUG} -all)
checked_run(wine "${TRACE}" --module "${MODULE}" --gauge-sound "${STAND_IN}" --out "${OUT}/stand_in" ${SCENARIOS})
set(overrides "mscoree,mshtml=")
foreach(device with_device no_device)
  if(device STREQUAL "no_device")
    set(overrides "${overrides};winealsa.drv,winepulse.drv,wineoss.drv,winecoreaudio.drv=d")
  endif()
  set(ENV{WINEDLLOVERRIDES} "${overrides}")
  checked_run(wine "${simulator}/${trace_name}" --module "${simulator}/${module_name}"
    --gauge-sound "${simulator}/GaugeSound.dll" --out "${OUT}/${device}" ${SCENARIOS})
  foreach(scenario IN LISTS SCENARIOS)
    get_filename_component(name "${scenario}" NAME_WE)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
      "${OUT}/stand_in/${name}/elements.trace" "${OUT}/${device}/${name}/elements.trace" RESULT_VARIABLE same)
    if(NOT same EQUAL 0)
      message(FATAL_ERROR "${name}: the element trace beside our GaugeSound.dll (${device}) differs from "
                          "the one beside the stand-in")
    endif()
  endforeach()
endforeach()
message("the shipped scenarios ran beside our GaugeSound.dll, with and without an audio device: ${SCENARIOS}")
