# SPDX-License-Identifier: MIT
# Loads the built module under wine with the loader's activation-context messages on and checks
# that wine read the module's manifest, parsed it and activated the context it describes: a
# manifest wine cannot parse leaves the module without one, and wine says so only in a fixme.
#   cmake -DWINE=<wine> -DPROBE=<module_load_probe.exe> -DMODULE=<Kestrawing.gau> -P module_manifest_check.cmake
cmake_minimum_required(VERSION 3.25)

set(ENV{WINEDEBUG} "-all,+actctx")
execute_process(COMMAND ${WINE} ${PROBE} ${MODULE}
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "loading ${MODULE} under wine failed (${result}):\n${output}")
endif()

get_filename_component(module_name ${MODULE} NAME)
string(REPLACE "\n" ";" lines "${output}")
set(thread "")
foreach(line IN LISTS lines)
  if(line MATCHES "failed to parse manifest")
    message(FATAL_ERROR "wine could not parse a manifest while loading ${MODULE}:\n${line}")
  endif()
  # The loader asks for resource 2, a library's own manifest, then parses and activates it.
  if(thread STREQUAL "" AND line MATCHES "^([0-9a-f]+):trace:actctx:get_manifest_in_module looking for res #0002 in module .*${module_name}")
    set(thread ${CMAKE_MATCH_1})
  elseif(NOT thread STREQUAL "" AND line MATCHES "^${thread}:trace:actctx:RtlActivateActivationContextEx")
    message(STATUS "wine parsed and activated the manifest of ${MODULE}")
    return()
  endif()
endforeach()
if(thread STREQUAL "")
  message(FATAL_ERROR "wine never looked for the manifest (resource 24/2) of ${MODULE}; its messages:\n${output}")
endif()
message(FATAL_ERROR "wine found the manifest of ${MODULE} but never activated it; its messages:\n${output}")
