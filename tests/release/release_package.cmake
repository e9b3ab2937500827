# SPDX-License-Identifier: MIT
# Packages the built 32-bit and 64-bit modules with tools/package and checks the archive as a
# panel developer gets it: its files and checksums, each gauge file and GaugeSound.dll as the
# loader sees it (of its machine) and without debug sections, the same traces under wine as the
# unstripped files, the XML examples, Windows line ends in every text file and the guide's
# sections; the 32-bit binaries' imports within what Windows XP has, the versions of both gauge
# files and both GaugeSound.dll, the notices, the guide's panel.cfg blocks, pop-up window and
# virtual cockpit, a playable wave for every channel of the examples, every file the guide names
# and the archive's entries (and that each spoilt copy of the archive is refused); then that a
# second run replaces its own outputs with the same bytes, that a file not its own stops it
# untouched, and that binaries changed in one respect each are refused.
# -D PACKAGE=tools/package MODULE=... VERSION=... OUT=... OBJDUMP=... TRACE=kestrawing-trace.exe
#    MODULE_64=... OBJDUMP_64=... TRACE_64=... LIVE_64=... (the win64 build's)
#    SCENARIOS="a.json;b.json" TESTS=<tests folder> PE_CHECK=tools/pe-header-check
#    STAND_IN=<a GaugeSound.dll without a version resource>
#    EXTRA_EXPORT=<a library with GaugeSound's three entries and a fourth>
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../checked_run.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../compare_traces.cmake)

foreach(needed MODULE_64 TRACE_64 LIVE_64)
  if(NOT EXISTS "${${needed}}")
    message("release package skipped: ${${needed}} is not built; build the win64 preset first "
            "(cmake --preset win64 && cmake --build --preset win64)")
    return()
  endif()
endforeach()
# Every run is given both modules, so none builds one.
set(modules --module "${MODULE}" --module-64 "${MODULE_64}")
set(x64 Prepar3D-v4-and-later-64bit)

file(REMOVE_RECURSE "${OUT}")
set(dist "${OUT}/dist")
set(folder "Kestrawing-${VERSION}")
set(archive "${dist}/${folder}.zip")
checked_run("${PACKAGE}" ${modules} --out "${dist}")
foreach(file "${archive}" "${dist}/${folder}.gau.debug" "${dist}/${folder}-64bit.gau.debug")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "tools/package wrote no ${file}")
  endif()
endforeach()

# The files, and every one of them in SHA256SUMS.txt with its right digest.
set(unpacked "${OUT}/unpacked")
file(ARCHIVE_EXTRACT INPUT "${archive}" DESTINATION "${unpacked}")
file(GLOB_RECURSE listed RELATIVE "${unpacked}" "${unpacked}/*")
list(SORT listed)
set(expected_files DemoSounds/SND1.wav DemoSounds/SND2.wav DemoSounds/SND3.wav
  GaugeSound/GaugeSound.dll GaugeSound/README.txt Kestrawing.gau
  KestrawingSoundDemo/Kestrawing_Overspeed_Tone.xml
  KestrawingSoundDemo/Kestrawing_Sound_Demo.xml LICENSE.txt Notices/Boost.txt Notices/GCC-runtime-libraries.txt
  Notices/MinGW-w64-runtime.txt Notices/nlohmann-json.txt ${x64}/GaugeSound.dll ${x64}/Kestrawing.gau
  "Preview/32-bit/Start preview.cmd" Preview/32-bit/kestrawing-live.exe "Preview/64-bit/Start preview.cmd"
  Preview/64-bit/kestrawing-live.exe Preview/Scenarios/cruise.json Preview/Scenarios/lean_find_flight.json
  SHA256SUMS.txt USER-GUIDE.txt)
list(TRANSFORM expected_files PREPEND "${folder}/")
if(NOT listed STREQUAL expected_files)
  message(FATAL_ERROR "${archive} holds [${listed}], expected [${expected_files}]")
endif()
set(release "${unpacked}/${folder}")
file(STRINGS "${release}/SHA256SUMS.txt" sums)
set(summed "")
foreach(line IN LISTS sums)
  if(NOT line MATCHES "^([0-9a-f]+)  (.+)$")
    message(FATAL_ERROR "${release}/SHA256SUMS.txt: line \"${line}\", expected a digest, two spaces and a name")
  endif()
  file(SHA256 "${release}/${CMAKE_MATCH_2}" actual)
  if(NOT actual STREQUAL CMAKE_MATCH_1)
    message(FATAL_ERROR "${release}/${CMAKE_MATCH_2}: SHA-256 ${actual}, SHA256SUMS.txt says ${CMAKE_MATCH_1}")
  endif()
  list(APPEND summed "${folder}/${CMAKE_MATCH_2}")
endforeach()
list(REMOVE_ITEM expected_files "${folder}/SHA256SUMS.txt")
if(NOT summed STREQUAL expected_files)
  message(FATAL_ERROR "${release}/SHA256SUMS.txt names [${summed}], expected [${expected_files}]")
endif()

function(debug_sections objdump file variable)
  execute_process(COMMAND ${objdump} -h "${file}" OUTPUT_VARIABLE sections RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${objdump} -h ${file} failed: ${result}")
  endif()
  string(REGEX MATCHALL "[.]debug_[a-z_]+" found "${sections}")
  set(${variable} "${found}" PARENT_SCOPE)
endfunction()

# shipped_pair(GAUGE LIBRARY UNSTRIPPED DEBUG_FILE OBJDUMP MACHINE TRACE): a gauge file and our
# GaugeSound.dll as the loader sees them, of the machine, without debug sections, the gauge with a
# valid header and its debug information kept beside the archive; and the gauge leaving the same
# traces under wine as the unstripped file.
function(shipped_pair gauge library unstripped debug_file objdump machine trace)
  checked_run(${CMAKE_COMMAND} -DMODULE=${gauge} -DOBJDUMP=${objdump} -DMACHINE=${machine}
    -P "${TESTS}/gauge_module/module_file_check.cmake")
  checked_run("${PE_CHECK}" "${gauge}")
  foreach(file "${gauge}" "${library}")
    debug_sections(${objdump} "${file}" shipped_debug)
    if(shipped_debug)
      message(FATAL_ERROR "${file} carries the debug sections [${shipped_debug}], expected none")
    endif()
  endforeach()
  debug_sections(${objdump} "${debug_file}" kept_debug)
  if(NOT ".debug_info" IN_LIST kept_debug)
    message(FATAL_ERROR "${debug_file} holds no .debug_info section")
  endif()
  checked_run(${CMAKE_COMMAND} -DMODULE=${library} -DOBJDUMP=${objdump} -DMACHINE=${machine}
    -DEXPORTS=GaugePlaySound,GaugeStopSound,TerminateSounds -DIMPORTS=KERNEL32.dll,WINMM.dll,msvcrt.dll
    -P "${TESTS}/gauge_module/module_file_check.cmake")

  set(ENV{WINEDEBUG} -all)
  set(traces "${OUT}/traces/${machine}")
  checked_run(wine "${trace}" --module "${gauge}" --out "${traces}/shipped" ${SCENARIOS})
  checked_run(wine "${trace}" --module "${unstripped}" --out "${traces}/unstripped" ${SCENARIOS})
  compare_traces("${traces}/unstripped" "${traces}/shipped" "of the shipped ${gauge} differs from the unstripped file's"
    ${SCENARIOS})
endfunction()
shipped_pair("${release}/Kestrawing.gau" "${release}/GaugeSound/GaugeSound.dll" "${MODULE}"
  "${dist}/${folder}.gau.debug" ${OBJDUMP} 14c "${TRACE}")
shipped_pair("${release}/${x64}/Kestrawing.gau" "${release}/${x64}/GaugeSound.dll" "${MODULE_64}"
  "${dist}/${folder}-64bit.gau.debug" ${OBJDUMP_64} 8664 "${TRACE_64}")

checked_run("${TESTS}/release/xml_gauge_check.py" "${release}/KestrawingSoundDemo/Kestrawing_Sound_Demo.xml"
  "${release}/KestrawingSoundDemo/Kestrawing_Overspeed_Tone.xml")
# Every text file with Windows line ends, and the guide with its sections.
file(GLOB_RECURSE texts "${release}/*.txt" "${release}/*.xml" "${release}/*.cmd" "${release}/*.json")
checked_run("${TESTS}/release/release_texts_check.py" --guide "${release}/USER-GUIDE.txt" ${texts})
# The archive as a panel developer reads it, and the same check refusing each spoilt copy of it
# (and the trace program, which imports what Windows XP lacks).
checked_run("${TESTS}/release/release_archive_check.py" --folder "${release}" --version "${VERSION}"
  --archive "${archive}" --known-beyond-xp "${TRACE}")
checked_run("${TESTS}/release/release_archive_faults.py" --folder "${release}" --version "${VERSION}"
  --archive "${archive}" --without-version "${STAND_IN}")
# Each width's Start preview.cmd, as a double click starts it, from a folder named with spaces and
# letters beyond ASCII.
foreach(width 32 64)
  checked_run("${TESTS}/release/preview_start_check.py" --folder "${release}" --width ${width})
endforeach()

# A second run replaces its own outputs, with the same bytes.
file(SHA256 "${archive}" first_digest)
checked_run("${PACKAGE}" ${modules} --out "${dist}")
file(SHA256 "${archive}" second_digest)
if(NOT first_digest STREQUAL second_digest)
  message(FATAL_ERROR "a second run of tools/package gave another archive: ${second_digest}, first ${first_digest}")
endif()

# A file of someone else's where the archive would go stops the run, and stays as it was.
set(foreign "${OUT}/foreign")
file(WRITE "${foreign}/${folder}.zip" "not the package's")
execute_process(COMMAND "${PACKAGE}" ${modules} --out "${foreign}"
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
  --module "${TRACE}" --module-64 "${MODULE_64}" --out "${refused_out}")
refused("expected the module file [(]--module[)], found a folder" --module "${OUT}" --module-64 "${MODULE_64}"
  --out "${refused_out}")
refused("Kestrawing.gau: export table: expected a 32-bit library exporting exactly GaugePlaySound, GaugeStopSound"
  --module "${MODULE}" --gauge-sound "${MODULE}" --module-64 "${MODULE_64}" --out "${refused_out}")
# Each module and library where the other machine's belongs.
refused("Kestrawing.gau: export table: expected a 64-bit gauge module exporting Linkage and ImportTable, found ImportTable, Linkage in a 32-bit file"
  ${modules} --module-64 "${MODULE}" --out "${refused_out}")
refused("Kestrawing.gau: export table: expected a 32-bit gauge module exporting Linkage and ImportTable, found ImportTable, Linkage in a 64-bit file"
  ${modules} --module "${MODULE_64}" --out "${refused_out}")
get_filename_component(library_32 "${MODULE}" DIRECTORY)
refused("GaugeSound.dll: export table: expected a 64-bit library exporting exactly GaugePlaySound, GaugeStopSound and TerminateSounds, found GaugePlaySound, GaugeStopSound, TerminateSounds in a 32-bit file"
  ${modules} --gauge-sound-64 "${library_32}/GaugeSound.dll" --out "${refused_out}")
refused("kestrawing-live.exe: file header: expected a 64-bit program, found a 32-bit file"
  ${modules} --live-64 "${library_32}/kestrawing-live.exe" --out "${refused_out}")
refused("kestrawing-trace.exe: version resource: ProductVersion \"\", expected ${VERSION} as GaugeSound.dll's"
  ${modules} --live "${TRACE}" --out "${refused_out}")
refused("argument --out: expected a path, got an empty one" ${modules} --out=)
refused("gone: is a link to nothing" ${modules} --out "${OUT}/gone")
refused("${folder}[.]zip/x: expected a folder for the package that can be made"
  ${modules} --out "${foreign}/${folder}.zip/x")
# Binaries changed in one respect each: their imports, exports and versions.
checked_run("${TESTS}/release/package_refusals.py" --package "${PACKAGE}" --module "${MODULE}" --module-64 "${MODULE_64}"
  --extra-export "${EXTRA_EXPORT}" --work "${OUT}/changed")
foreach(made "${refused_out}" "${OUT}/nowhere")
  if(EXISTS "${made}")
    message(FATAL_ERROR "a refused run of tools/package made ${made}")
  endif()
endforeach()
message(STATUS "${archive}: checked")
