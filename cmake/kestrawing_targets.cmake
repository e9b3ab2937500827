# SPDX-License-Identifier: MIT
# What every target of one kind shares, so each flag is written once.

# The warnings of every shipped binary's code, all errors: it builds without a single warning in
# GCC and clang, and every value it exchanges crosses a binary interface, so the implicit
# conversions and casts count too.
function(kestrawing_shipped_warnings target)
  if(NOT MSVC)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:
      -Werror -Wconversion -Wsign-conversion -Wold-style-cast -Wcast-qual
      $<$<CXX_COMPILER_ID:GNU>:-Wcast-align=strict -Wuseless-cast>
      $<$<CXX_COMPILER_ID:Clang>:-Wcast-align>>)
  endif()
endfunction()

# The code of the shipped 32-bit files runs on every processor FS2004 and FSX ran on, those without
# SSE2 or SSE among them: it computes in the x87 unit and uses no MMX or SSE instruction, but for
# a path chosen by the processor's own report. Their entries set the x87 precision they compute
# at. (The 32-bit builds' host, tests and tools compute in SSE2; x64 code always does.)
function(kestrawing_shipped_arithmetic target)
  if(KESTRAWING_WIN32 AND NOT MSVC)
    target_compile_options(${target} PRIVATE -march=i686 -mno-mmx -mno-sse -mfpmath=387)
  endif()
endfunction()

# Code that goes into the gauge module: the shipped warnings and arithmetic; only the data marked for export
# leaves the file.
function(kestrawing_module_code target)
  kestrawing_shipped_warnings(${target})
  kestrawing_shipped_arithmetic(${target})
  if(KESTRAWING_WINDOWS AND NOT MSVC)
    # The debug information is for ourselves: the release package splits it off into a file of
    # its own.
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-g>)
  endif()
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# Cross-built programs and libraries carry the compiler's own runtimes, so wine and the simulator
# need no extra DLLs.
function(kestrawing_static_runtime target)
  if(KESTRAWING_WINDOWS AND NOT MSVC)
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
endfunction()

# kestrawing_program_paths(TARGET NAME PATH [NAME PATH]...): defines each NAME in TARGET's sources
# as PATH relative to the program's own folder, which beside_program (host/program_folder.h)
# resolves; no absolute path goes into the program.
function(kestrawing_program_paths target)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs name path)
    target_compile_definitions(${target} PRIVATE
      ${name}="$<PATH:RELATIVE_PATH,${path},$<TARGET_FILE_DIR:${target}>>")
  endwhile()
endfunction()
