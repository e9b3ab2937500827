// SPDX-License-Identifier: MIT
// kestrawing-bench: the preview bench. Runs scenarios against the module and writes, per
// scenario, pictures of both engine monitor faces, an animation and the two traces.
#include <memory>

#include "bench/bench_program.h"
#include "host/program_folder.h"
#include "render/bitmap_loading.h"
#include "render/preview_recorder.h"

// Only joins the pieces: run_bench_program gets the arguments, this program's texts and defaults,
// and a callback that turns the parsed line into a check and a recorder factory. What it returns
// becomes the exit status.
int main(int argc, char** argv) {
    const BenchProgram program = {
        "kestrawing-bench",
        "[--module FILE] [--gauge-sound FILE|none] [--bitmaps FILE.gau|FILE.rc] [--out DIR] SCENARIO.json...",
        "Runs each scenario against the module and writes its pictures, animation and traces to\n"
        "DIR/<scenario name>/ (DIR defaults to ./bench-output). Every scenario is checked before any\n"
        "runs. Exit status: 0 done, 1 a run failed, 2 bad input (nothing was run).\n",
        {"module", "gauge-sound", "bitmaps", "out"},
        beside_program(KESTRAWING_DEFAULT_MODULE),
        beside_program(KESTRAWING_DEFAULT_GAUGE_SOUND),
    };
    return run_bench_program(argc, argv, program, [](const CommandLine& line) {
        auto text = std::make_shared<TextRenderer>();
        text->add_face("Quartz", KESTRAWING_SEVEN_SEGMENT_FONT);
        const std::string source = line.option("bitmaps", beside_program(KESTRAWING_RESOURCE_SCRIPT));
        auto bitmaps = std::make_shared<const BitmapSet>(bitmaps_from(source));
        // Both lambdas leave this scope, so they capture by value; copying the shared pointers
        // keeps the one font set and the one bitmap set alive as long as either lambda exists.
        return ProgramParts{
            [=](SubstituteHost& host) { check_bitmaps_cover(host, *bitmaps, source); },
            [=](const Scenario& scenario, const OutputFolder& folder) {
                // The last argument is the index of the final frame ScenarioDriver::run produces,
                // 36 for a duration of 2.0 seconds.
                return std::make_unique<PreviewRecorder>(folder, *bitmaps, *text, frame_at(scenario.duration));
            },
        };
    });
}
