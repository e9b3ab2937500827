// SPDX-License-Identifier: MIT
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "command_line.h"
#include "scenario_run.h"

namespace kestrawing::bench {

// What the bench programs share: the command line, the order of work (every input checked
// before anything runs) and the exit codes: 0 all ran, 1 a run failed, 2 nothing was run (bad
// input, or a file that would not load).
struct BenchProgram {
    const char* name;
    const char* usage;  // the options after the program's name
    const char* help;   // what -h adds below the usage
    std::vector<std::string> options;
    std::string default_module;
    std::string default_gauge_sound;
};

// What a program adds to the shared work, made from its command line.
struct ProgramParts {
    ModuleCheck check;
    ExtraOutput extra;
};

int run_bench_program(int argc, char** argv, const BenchProgram& program,
                      const std::function<ProgramParts(const program_options::CommandLine&)>& parts);

// Where a run writes without --out.
constexpr const char* default_output_folder = "bench-output";

}  // namespace kestrawing::bench
