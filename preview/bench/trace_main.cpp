// SPDX-License-Identifier: MIT
// kestrawing-trace: runs scenarios against a module without drawing, writing the element-state
// and sound traces. Built natively and for 32-bit Windows, where it drives the real file.
#include "bench_program.h"
#include "program_folder.h"

int main(int argc, char** argv) {
    using namespace kestrawing::scenario;
    using namespace kestrawing::driver;
    using namespace kestrawing::output;
    using namespace kestrawing::bench;
    using namespace kestrawing::host;
    const BenchProgram program = {
        "kestrawing-trace",
        "[--module FILE] [--gauge-sound FILE|none] [--out DIR] SCENARIO.json...",
        "Runs each scenario against the module and writes its traces to DIR/<scenario name>/\n"
        "(DIR defaults to ./bench-output). Every scenario is checked before any runs.\n"
        "Exit status: 0 done, 1 a run failed, 2 bad input (nothing was run).\n",
        {"module", "gauge-sound", "out"},
        beside_program(KESTRAWING_DEFAULT_MODULE),
        beside_program(KESTRAWING_DEFAULT_GAUGE_SOUND),
    };
    return run_bench_program(argc, argv, program,
                             [](const kestrawing::program_options::CommandLine&) { return ProgramParts{}; });
}
