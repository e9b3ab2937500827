# SPDX-License-Identifier: MIT
# Runs the shipped scenarios through the native module and through a real Kestrawing.gau under
# wine, beside each GaugeSound stand-in named (on 32-bit x86 a cdecl and a stdcall one, on x64 the
# one of its single convention), and requires the element-state and sound traces to be identical
# byte for byte.
# -D NATIVE_TRACE=... WINDOWS_TRACE=... WINDOWS_MODULE=... GAUGE_SOUND_DIR=... STAND_INS="cdecl;stdcall"
#    OUT=... SCENARIOS="a.json;b.json"
#   GAUGE_SOUND_DIR holds each stand-in as <name>/GaugeSound.dll.
include(${CMAKE_CURRENT_LIST_DIR}/../checked_run.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../compare_traces.cmake)

foreach(needed WINDOWS_TRACE WINDOWS_MODULE)
  if(NOT EXISTS "${${needed}}")
    message("trace identity skipped: ${${needed}} is not built; build its preset first "
            "(cmake --preset win32 && cmake --build --preset win32, and the same for win32-clang and win64)")
    return()
  endif()
endforeach()

file(REMOVE_RECURSE "${OUT}")
set(ENV{WINEDEBUG} -all)
checked_run("${NATIVE_TRACE}" --out "${OUT}/native" ${SCENARIOS})
foreach(stand_in IN LISTS STAND_INS)
  checked_run(wine "${WINDOWS_TRACE}" --module "${WINDOWS_MODULE}"
    --gauge-sound "${GAUGE_SOUND_DIR}/${stand_in}/GaugeSound.dll" --out "${OUT}/${stand_in}" ${SCENARIOS})
endforeach()
foreach(stand_in IN LISTS STAND_INS)
  compare_traces("${OUT}/native" "${OUT}/${stand_in}"
    "beside the ${stand_in} GaugeSound differs from the native run's" ${SCENARIOS})
endforeach()
message("traces identical for ${WINDOWS_MODULE} beside the GaugeSound stand-ins [${STAND_INS}]: ${SCENARIOS}")
