# SPDX-License-Identifier: MIT
# Runs the generator into a scratch directory and fails on any bitmap that differs from the
# committed one, so the committed pictures never drift from their source.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${GENERATOR} ${SCRATCH} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "generator failed: ${result}")
endif()
file(GLOB fresh RELATIVE ${SCRATCH} ${SCRATCH}/*.bmp)
file(GLOB committed RELATIVE ${COMMITTED} ${COMMITTED}/*.bmp)
if(NOT fresh STREQUAL committed)
  message(FATAL_ERROR "generated ${fresh}, committed ${committed}")
endif()
# The generator's record of what it wrote, which lets a later run replace the committed files.
foreach(name IN LISTS fresh ITEMS .kestrawing-bitmaps)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH}/${name} ${COMMITTED}/${name}
    RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${name} differs from a fresh run; run the generate_bitmaps target")
  endif()
endforeach()
