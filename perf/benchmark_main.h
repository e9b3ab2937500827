// SPDX-License-Identifier: MIT
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>

#include "help_option.h"

namespace kestrawing::perf {

// Google Benchmark's refusal of a flag it does not know, with the exit status of bad input.
constexpr int unknown_flag_status = 2;

// A benchmark program's usage for -h or --help, before Google Benchmark prints its options and
// exits 0 (it knows --help only).
inline void benchmark_help(int argc, char** argv) {
    if (!program_options::help_asked(argc, argv)) return;
    std::printf("usage: %s [Google Benchmark's --benchmark_... options]\n", argv[0]);
    static char help[] = "--help";
    for (int i = 1; i < argc; ++i)
        if (program_options::is_help_option(argv[i])) argv[i] = help;
}

// A benchmark program's main: -h and --help, Google Benchmark's own options, any other refused
// (exit 2), then the benchmarks, shown by `reporter` or the usual console table.
inline int run_benchmarks(int argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr) {
    benchmark_help(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return unknown_flag_status;
    benchmark::RunSpecifiedBenchmarks(reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace kestrawing::perf
