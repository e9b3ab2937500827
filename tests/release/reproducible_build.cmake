# SPDX-License-Identifier: MIT
# Builds the module and GaugeSound.dll from two copies of the sources in two folders, from scratch
# with the given toolchain file (relative to the sources) and build type, and requires each file
# of both and the one of this build to be identical byte for byte, with no link time and a valid
# checksum.
#   cmake -DSOURCE=<repository> -DTOOLCHAIN=<file> -DBUILD_TYPE=<type> -DGENERATOR=<CMake generator>
#         -DWORK=<folder> -DMODULE=<file>
#         -DGAUGE_SOUND=<file> -DPE_CHECK=<tools/pe-header-check> -P reproducible_build.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../checked_run.cmake)

file(REMOVE_RECURSE "${WORK}")
# Folders of different depths and names, so any build path in the file would show.
set(copies "${WORK}/first/kestrawing" "${WORK}/second/another folder/kw")
set(built "")
set(libraries "")
foreach(copy IN LISTS copies)
  file(MAKE_DIRECTORY "${copy}")
  file(GLOB entries RELATIVE "${SOURCE}" "${SOURCE}/*")
  list(REMOVE_ITEM entries build dist .git)
  foreach(entry IN LISTS entries)
    file(COPY "${SOURCE}/${entry}" DESTINATION "${copy}")
  endforeach()
  message(STATUS "building ${copy}")
  checked_run(${CMAKE_COMMAND} -G "${GENERATOR}" -S "${copy}" -B "${copy}/build" --toolchain "${copy}/${TOOLCHAIN}"
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DKESTRAWING_TESTS=OFF)
  checked_run(${CMAKE_COMMAND} --build "${copy}/build" --target kestrawing_module kestrawing_gauge_sound
    --parallel)
  list(APPEND built "${copy}/build/Kestrawing.gau")
  list(APPEND libraries "${copy}/build/GaugeSound.dll")
endforeach()

list(APPEND built "${MODULE}")
list(APPEND libraries "${GAUGE_SOUND}")
foreach(files built libraries)
  list(GET ${files} 0 reference)
  foreach(file IN LISTS ${files})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${reference}" "${file}" RESULT_VARIABLE differs)
    if(differs)
      message(FATAL_ERROR "${file} differs from ${reference}")
    endif()
  endforeach()
  checked_run(${PE_CHECK} ${${files}})
  file(SHA256 "${reference}" digest)
  message(STATUS "identical: ${${files}}\nSHA-256 ${digest}")
endforeach()
file(REMOVE_RECURSE "${WORK}")
