// SPDX-License-Identifier: MIT
// kestrawing-trace: runs scenarios against a module without drawing, writing the element-state
// and sound traces. Built natively and for 32-bit Windows, where it drives the real file.
#include <stdexcept>
#include <string>

#include "bench_program.h"
#include "program_folder.h"

#if defined(_WIN32) && !defined(_WIN64)
#include <float.h>

namespace {

// The 32-bit module computes in the x87 unit, whose precision is the thread's: this thread runs
// every scenario at the precision named, as the simulator's Direct3D thread (24 bits) or a thread
// as Windows starts it (53) would.
void run_at_x87_precision(const std::string& bits) {
    if (bits == "24")
        _controlfp(_PC_24, _MCW_PC);
    else if (bits == "53")
        _controlfp(_PC_53, _MCW_PC);
    else if (bits == "64")
        _controlfp(_PC_64, _MCW_PC);
    else
        throw std::invalid_argument("--x87-precision " + bits + ": expected 24, 53 or 64 (bits)");
}

}  // namespace

#define KW_X87_OPTIONS , "x87-precision"
#define KW_X87_USAGE " [--x87-precision 24|53|64]"
#define KW_X87_HELP "--x87-precision runs the scenarios with the x87 unit at that many bits (Windows starts at 53).\n"
#else
#define KW_X87_OPTIONS
#define KW_X87_USAGE ""
#define KW_X87_HELP ""
#endif

int main(int argc, char** argv) {
    using namespace kestrawing::scenario;
    using namespace kestrawing::driver;
    using namespace kestrawing::output;
    using namespace kestrawing::bench;
    using namespace kestrawing::host;
    const BenchProgram program = {
        "kestrawing-trace",
        "[--module FILE] [--gauge-sound FILE|none] [--out DIR]" KW_X87_USAGE " SCENARIO.json...",
        "Runs each scenario against the module and writes its traces to DIR/<scenario name>/\n"
        "(DIR defaults to ./bench-output). Every scenario is checked before any runs.\n" KW_X87_HELP
        "Exit status: 0 done, 1 a run failed, 2 bad input (nothing was run).\n",
        {"module", "gauge-sound", "out" KW_X87_OPTIONS},
        beside_program(KESTRAWING_DEFAULT_MODULE),
        beside_program(KESTRAWING_DEFAULT_GAUGE_SOUND),
    };
    return run_bench_program(argc, argv, program,
                             []([[maybe_unused]] const kestrawing::program_options::CommandLine& line) {
#if defined(_WIN32) && !defined(_WIN64)
                                 const std::string bits = line.option("x87-precision", "");
                                 if (!bits.empty()) run_at_x87_precision(bits);
#endif
                                 return ProgramParts{};
                             });
}
