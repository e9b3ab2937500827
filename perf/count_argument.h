// SPDX-License-Identifier: MIT
#pragma once
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// -h or --help as the only argument: the program prints its usage and exits 0.
inline bool help_asked(int argc, char** argv) {
    return argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0);
}

// A benchmark program's usage for -h or --help, before Google Benchmark prints its options and
// exits 0 (it knows --help only).
inline void benchmark_help(int argc, char** argv) {
    if (!help_asked(argc, argv)) return;
    std::printf("usage: %s [Google Benchmark's --benchmark_... options]\n", argv[0]);
    static char help[] = "--help";
    argv[1] = help;
}

}  // namespace kestrawing::perf
