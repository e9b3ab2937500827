// kestrawing-bench: the preview bench. Runs scenarios against the module and writes, per
// scenario, pictures of both engine monitor faces, an animation and the two traces.
#include <cstdio>
#include <exception>

#include "bench/command_line.h"
#include "bench/preview_recorder.h"
#include "bench/scenario_run.h"

int main(int argc, char** argv) {
    CommandLine line;
    try {
        line = parse_command_line(argc, argv, {"module", "out"});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestrawing-bench: %s\n"
                             "usage: kestrawing-bench [--module FILE] [--out DIR] SCENARIO.json...\n",
                     error.what());
        return 2;
    }
    const std::string module = line.options.count("module") ? line.options["module"] : KESTRAWING_DEFAULT_MODULE;
    const std::string out = line.options.count("out") ? line.options["out"] : "bench-output";
    try {
        TextRenderer text;
        text.add_face("Quartz", KESTRAWING_SEVEN_SEGMENT_FONT);
        BitmapSet bitmaps;
        if (bitmaps.empty()) std::fprintf(stderr, "kestrawing-bench: no bitmaps available; faces show only their texts\n");
        const ExtraOutput pictures = [&](const Scenario&, const OutputFolder& folder) {
            return std::make_unique<PreviewRecorder>(folder, bitmaps, text);
        };
        for (const std::string& scenario : line.scenarios)
            std::printf("%s\n", run_scenario(scenario, module, out, pictures).generic_string().c_str());
    } catch (const ScenarioError& error) {
        std::fprintf(stderr, "kestrawing-bench: %s\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestrawing-bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
