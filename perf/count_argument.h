// SPDX-License-Identifier: MIT
#pragma once
#include <cstdio>
#include <cstdlib>

#include "help_option.h"

namespace kestrawing::perf {

// The one optional count on a frame program's command line: `fallback` when none is given, and
// 0, which every caller refuses, when it is not a whole number from 1 to `most` or more follow.
inline long count_argument(int argc, char** argv, long fallback, long most) {
    if (argc > 2) return 0;
    if (argc < 2) return fallback;
    char* end = nullptr;
    const long count = std::strtol(argv[1], &end, 10);
    return end != argv[1] && *end == '\0' && count >= 1 && count <= most ? count : 0;
}

// A benchmark program's usage for -h or --help, before Google Benchmark prints its options and
// exits 0 (it knows --help only).
inline void benchmark_help(int argc, char** argv) {
    if (!program_options::help_asked(argc, argv)) return;
    std::printf("usage: %s [Google Benchmark's --benchmark_... options]\n", argv[0]);
    static char help[] = "--help";
    for (int i = 1; i < argc; ++i)
        if (program_options::is_help_option(argv[i])) argv[i] = help;
}

// Google Benchmark's refusal of a flag it does not know, with the exit status of bad input.
constexpr int unknown_flag_status = 2;

}  // namespace kestrawing::perf
