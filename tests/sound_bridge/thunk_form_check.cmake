# SPDX-License-Identifier: MIT
# Shows which form of the sound library's thunk the module holds, from its debug information:
# each form is compiled in a namespace of its own name.
#   cmake -DMODULE=<file> -DOBJDUMP=<objdump> -DEXPECTED=asm_block|gnu_asm -P thunk_form_check.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${OBJDUMP} --dwarf=info ${MODULE} OUTPUT_VARIABLE info RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} --dwarf=info ${MODULE} failed: ${result}")
endif()
set(found "")
foreach(form asm_block gnu_asm)
  if(info MATCHES "DW_AT_name[^\n]*: ${form}\n")
    list(APPEND found ${form})
  endif()
endforeach()
if(NOT found STREQUAL EXPECTED)
  message(FATAL_ERROR "${MODULE} holds the thunk forms [${found}], expected exactly [${EXPECTED}]")
endif()
message(STATUS "${MODULE}: the thunk is the ${EXPECTED} form")
