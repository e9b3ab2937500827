# SPDX-License-Identifier: MIT
# Every test of the build has a readable name that stays the same from build to build: a
# parameterised GoogleTest case whose parameter has no name of its own is listed by its bytes,
# padding included, which differ in every build. Such a suite needs a name generator.
execute_process(COMMAND ${CTEST} -N --test-dir ${BUILD} OUTPUT_VARIABLE listed RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ctest -N in ${BUILD} failed: ${result}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*-byte object <[^\n]*" unnamed "${listed}")
if(unnamed)
  list(JOIN unnamed "\n" lines)
  message(FATAL_ERROR "tests named by their parameter's bytes; give their suite a name generator:\n${lines}")
endif()
