# SPDX-License-Identifier: MIT
# Packages the built module with tools/package and checks the archive as a panel developer gets
# it: its files and checksums, the gauge file as the loader sees it and without debug sections,
# the same traces under wine as the unstripped file, the XML examples, Windows line ends in every
# text file and the guide's sections; then that a second run
# replaces its own outputs with the same bytes and that a file not its own stops it untouched.
# -D PACKAGE=tools/package MODULE=... VERSION=... OUT=... OBJDUMP=... TRACE=kestrawing-trace.exe
#    SCENARIOS="a.json;b.json" TESTS=<tests folder> PE_CHECK=tools/pe-header-check
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../checked_run.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../compare_traces.cmake)

file(REMOVE_RECURSE "${OUT}")
set(dist "${OUT}/dist")
set(folder "Kestrawing-${VERSION}")
set(archive "${dist}/${folder}.zip")
checked_run("${PACKAGE}" --module "${MODULE}" --out "${dist}")
foreach(file "${archive}" "${dist}/${folder}.gau.debug")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "tools/package wrote no ${file}")
  endif()
endforeach()

# The files, and every one of them in SHA256SUMS with its right digest.
set(unpacked "${OUT}/unpacked")
file(ARCHIVE_EXTRACT INPUT "${archive}" DESTINATION "${unpacked}")
file(GLOB_RECURSE listed RELATIVE "${unpacked}" "${unpacked}/*")
list(SORT listed)
set(expected_files GaugeSound/GaugeSound.dll GaugeSound/README.txt Kestrawing.gau
  KestrawingSoundDemo/Kestrawing_Overspeed_Tone.xml
  KestrawingSoundDemo/Kestrawing_Sound_Demo.xml LICENSE SHA256SUMS USER-GUIDE.txt)
list(TRANSFORM expected_files PREPEND "${folder}/")
if(NOT listed STREQUAL expected_files)
  message(FATAL_ERROR "${archive} holds [${listed}], expected [${expected_files}]")
endif()
set(release "${unpacked}/${folder}")
file(STRINGS "${release}/SHA256SUMS" sums)
set(summed "")
foreach(line IN LISTS sums)
  if(NOT line MATCHES "^([0-9a-f]+)  (.+)$")
    message(FATAL_ERROR "${release}/SHA256SUMS: line \"${line}\", expected a digest, two spaces and a name")
  endif()
  file(SHA256 "${release}/${CMAKE_MATCH_2}" actual)
  if(NOT actual STREQUAL CMAKE_MATCH_1)
    message(FATAL_ERROR "${release}/${CMAKE_MATCH_2}: SHA-256 ${actual}, SHA256SUMS says ${CMAKE_MATCH_1}")
  endif()
  list(APPEND summed "${folder}/${CMAKE_MATCH_2}")
endforeach()
list(REMOVE_ITEM expected_files "${folder}/SHA256SUMS")
if(NOT summed STREQUAL expected_files)
  message(FATAL_ERROR "${release}/SHA256SUMS names [${summed}], expected [${expected_files}]")
endif()

# The gauge file: what the loader sees, no debug sections, a valid header.
set(gauge "${release}/Kestrawing.gau")
checked_run(${CMAKE_COMMAND} -DMODULE=${gauge} -DOBJDUMP=${OBJDUMP} -P "${TESTS}/module/module_file_check.cmake")
checked_run("${PE_CHECK}" "${gauge}")
set(debug_file "${dist}/${folder}.gau.debug")
function(debug_sections file variable)
  execute_process(COMMAND ${OBJDUMP} -h "${file}" OUTPUT_VARIABLE sections RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -h ${file} failed: ${result}")
  endif()
  string(REGEX MATCHALL "[.]debug_[a-z_]+" found "${sections}")
  set(${variable} "${found}" PARENT_SCOPE)
endfunction()
debug_sections("${gauge}" shipped_debug)
if(shipped_debug)
  message(FATAL_ERROR "${gauge} carries the debug sections [${shipped_debug}], expected none")
endif()
debug_sections("${debug_file}" kept_debug)
if(NOT ".debug_info" IN_LIST kept_debug)
  message(FATAL_ERROR "${debug_file} holds no .debug_info section")
endif()

# Our GaugeSound.dll, with its three entries and nothing else, and without debug sections.
debug_sections("${release}/GaugeSound/GaugeSound.dll" library_debug)
if(library_debug)
  message(FATAL_ERROR "the shipped GaugeSound.dll carries the debug sections [${library_debug}], expected none")
endif()
checked_run(${CMAKE_COMMAND} -DMODULE=${release}/GaugeSound/GaugeSound.dll -DOBJDUMP=${OBJDUMP}
  -DEXPORTS=GaugePlaySound,GaugeStopSound,TerminateSounds -DIMPORTS=KERNEL32.dll,WINMM.dll,msvcrt.dll
  -P "${TESTS}/module/module_file_check.cmake")

# The shipped file and the unstripped one leave the same traces.
set(ENV{WINEDEBUG} -all)
checked_run(wine "${TRACE}" --module "${gauge}" --out "${OUT}/traces/shipped" ${SCENARIOS})
checked_run(wine "${TRACE}" --module "${MODULE}" --out "${OUT}/traces/unstripped" ${SCENARIOS})
compare_traces("${OUT}/traces/unstripped" "${OUT}/traces/shipped" "of the shipped file differs from the unstripped file's"
  ${SCENARIOS})

checked_run("${TESTS}/release/xml_gauge_check.py" "${release}/KestrawingSoundDemo/Kestrawing_Sound_Demo.xml"
  "${release}/KestrawingSoundDemo/Kestrawing_Overspeed_Tone.xml")
# Every text file with Windows line ends, and the guide with its sections.
checked_run("${TESTS}/release/release_texts_check.py" --guide "${release}/USER-GUIDE.txt" "${release}/USER-GUIDE.txt"
  "${release}/LICENSE" "${release}/SHA256SUMS" "${release}/KestrawingSoundDemo/Kestrawing_Sound_Demo.xml"
  "${release}/KestrawingSoundDemo/Kestrawing_Overspeed_Tone.xml")

# A second run replaces its own outputs, with the same bytes.
file(SHA256 "${archive}" first_digest)
checked_run("${PACKAGE}" --module "${MODULE}" --out "${dist}")
file(SHA256 "${archive}" second_digest)
if(NOT first_digest STREQUAL second_digest)
  message(FATAL_ERROR "a second run of tools/package gave another archive: ${second_digest}, first ${first_digest}")
endif()

# A file of someone else's where the archive would go stops the run, and stays as it was.
set(foreign "${OUT}/foreign")
file(WRITE "${foreign}/${folder}.zip" "not the package's")
execute_process(COMMAND "${PACKAGE}" --module "${MODULE}" --out "${foreign}"
  RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
file(READ "${foreign}/${folder}.zip" kept)
if(NOT result EQUAL 2 OR NOT kept STREQUAL "not the package's" OR NOT errors MATCHES "${folder}[.]zip")
  message(FATAL_ERROR "tools/package beside a foreign ${folder}.zip: exit ${result}, errors \"${errors}\", "
                      "file now \"${kept}\"; expected a refusal naming the file and the file unchanged")
endif()
file(GLOB left "${foreign}/*" "${foreign}/.*")
if(NOT left STREQUAL "${foreign}/${folder}.zip")
  message(FATAL_ERROR "the refused run left [${left}] in ${foreign}, expected only the foreign file")
endif()
# Bad input is refused with exit status 2, naming what is wrong, and nothing is written.
function(refused expected)
  execute_process(COMMAND "${PACKAGE}" ${ARGN} RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
  if(NOT result EQUAL 2 OR NOT errors MATCHES "${expected}")
    message(FATAL_ERROR "tools/package ${ARGN}: exit ${result}, errors \"${errors}\"; expected exit 2 and "
                        "\"${expected}\"")
  endif()
endfunction()
set(refused_out "${OUT}/refused")
file(CREATE_LINK "${OUT}/nowhere" "${OUT}/gone" SYMBOLIC)
refused("kestrawing-trace.exe: export table: expected a 32-bit gauge module exporting Linkage and ImportTable"
  --module "${TRACE}" --out "${refused_out}")
refused("expected the module file [(]--module[)], found a folder" --module "${OUT}" --out "${refused_out}")
refused("Kestrawing.gau: export table: expected a 32-bit library exporting exactly GaugePlaySound, GaugeStopSound"
  --module "${MODULE}" --gauge-sound "${MODULE}" --out "${refused_out}")
refused("argument --out: expected a path, got an empty one" --module "${MODULE}" --out=)
refused("gone: is a link to nothing" --module "${MODULE}" --out "${OUT}/gone")
refused("${folder}[.]zip/x: expected a folder for the package that can be made"
  --module "${MODULE}" --out "${foreign}/${folder}.zip/x")
foreach(made "${refused_out}" "${OUT}/nowhere")
  if(EXISTS "${made}")
    message(FATAL_ERROR "a refused run of tools/package made ${made}")
  endif()
endforeach()
message(STATUS "${archive}: checked")
