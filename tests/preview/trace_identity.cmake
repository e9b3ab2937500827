# SPDX-License-Identifier: MIT
# Runs the shipped scenarios through the native module and through a real Kestrawing.gau under
# wine, beside each GaugeSound stand-in named (on 32-bit x86 a cdecl and a stdcall one, on x64 the
# one of its single convention), and requires the element-state and sound traces to be identical
# byte for byte. A 32-bit file computes in the x87 unit: it runs beside each stand-in at each x87
# precision named, as the simulator's Direct3D thread (24 bits) and a thread as Windows starts it
# (53) would run it.
# -D NATIVE_TRACE=... WINDOWS_TRACE=... WINDOWS_MODULE=... GAUGE_SOUND_DIR=... STAND_INS="cdecl;stdcall"
#    [X87_PRECISIONS="24;53"] OUT=... SCENARIOS="a.json;b.json"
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
# Each run: the stand-in, and the x87 precision where one is named.
set(runs)
foreach(stand_in IN LISTS STAND_INS)
  if(X87_PRECISIONS)
    foreach(bits IN LISTS X87_PRECISIONS)
      list(APPEND runs "${stand_in}/${bits}")
    endforeach()
  else()
    list(APPEND runs "${stand_in}")
  endif()
endforeach()
foreach(run IN LISTS runs)
  string(REPLACE "/" ";" parts "${run}")
  list(GET parts 0 stand_in)
  set(precision)
  if(X87_PRECISIONS)
    list(GET parts 1 bits)
    set(precision --x87-precision ${bits})
  endif()
  checked_run(wine "${WINDOWS_TRACE}" --module "${WINDOWS_MODULE}" ${precision}
    --gauge-sound "${GAUGE_SOUND_DIR}/${stand_in}/GaugeSound.dll" --out "${OUT}/${run}" ${SCENARIOS})
endforeach()
foreach(run IN LISTS runs)
  compare_traces("${OUT}/native" "${OUT}/${run}"
    "beside the GaugeSound stand-in ${run} (x87 bits after the slash) differs from the native run's" ${SCENARIOS})
endforeach()
message("traces identical for ${WINDOWS_MODULE} beside the GaugeSound stand-ins [${runs}]: ${SCENARIOS}")
