// SPDX-License-Identifier: MIT
// kestrawing-bench: the preview bench. Runs scenarios against the module and writes, per
// scenario, pictures of both engine monitor faces, an animation and the two traces.
#include <cstdio>
#include <exception>

#include "bench/bitmap_loading.h"
#include "bench/command_line.h"
#include "bench/gauge_sound_preload.h"
#include "bench/preview_recorder.h"
#include "bench/scenario_run.h"

int main(int argc, char** argv) {
    CommandLine line;
    try {
        line = parse_command_line(argc, argv, {"module", "gauge-sound", "bitmaps", "out"});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestrawing-bench: %s\n"
                             "usage: kestrawing-bench [--module FILE] [--gauge-sound FILE|none] [--bitmaps FILE.gau|FILE.rc] [--out DIR] SCENARIO.json...\n",
                     error.what());
        return 2;
    }
    const std::string module = line.option("module", KESTRAWING_DEFAULT_MODULE);
    const std::string out = line.option("out", "bench-output");
    const std::string gauge_sound = line.option("gauge-sound", KESTRAWING_DEFAULT_GAUGE_SOUND);
    try {
        if (gauge_sound != "none") preload_gauge_sound(gauge_sound);
        TextRenderer text;
        text.add_face("Quartz", KESTRAWING_SEVEN_SEGMENT_FONT);
        const BitmapSet bitmaps = bitmaps_from(line.option("bitmaps", KESTRAWING_RESOURCE_SCRIPT));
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
