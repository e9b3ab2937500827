# SPDX-License-Identifier: MIT
# Runs the shipped scenarios through the native module and through the real Kestrawing.gau under
# wine, beside a cdecl and a stdcall GaugeSound stand-in, and requires the element-state and sound
# traces to be identical byte for byte.
# -D NATIVE_TRACE=... WIN32_TRACE=... WIN32_MODULE=... GAUGE_SOUND_DIR=... OUT=... SCENARIOS="a.json;b.json"
#   GAUGE_SOUND_DIR holds the stand-ins as cdecl/GaugeSound.dll and stdcall/GaugeSound.dll.
include(${CMAKE_CURRENT_LIST_DIR}/../checked_run.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../compare_traces.cmake)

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
checked_run("${NATIVE_TRACE}" --out "${OUT}/native" ${SCENARIOS})
foreach(convention IN LISTS conventions)
  checked_run(wine "${WIN32_TRACE}" --module "${WIN32_MODULE}"
    --gauge-sound "${GAUGE_SOUND_DIR}/${convention}/GaugeSound.dll" --out "${OUT}/${convention}" ${SCENARIOS})
endforeach()
foreach(convention IN LISTS conventions)
  compare_traces("${OUT}/native" "${OUT}/${convention}"
    "beside the ${convention} GaugeSound differs from the native run's" ${SCENARIOS})
endforeach()
message("traces identical for ${WIN32_MODULE} beside cdecl and stdcall GaugeSound: ${SCENARIOS}")
