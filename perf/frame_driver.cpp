// SPDX-License-Identifier: MIT
// Runs each gauge's frame and its floors a number of times under callgrind, collecting only
// inside the frames and dumping one profile part per scenario named after it; without valgrind
// the client requests do nothing. Usage: kestrawing_frame_driver FRAMES
#include <valgrind/callgrind.h>

#include <climits>
#include <cstdio>
#include <functional>

#include "host/program_folder.h"
#include "perf/count_argument.h"
#include "perf/gauge_frames.h"

namespace {

// One row of the run: prepare and frame alternate, and name labels the profile part.
struct Scenario {
    const char* name;
    std::function<void(GaugeFrames&)> prepare;  // between frames, not counted
    std::function<void(GaugeFrames&)> frame;
};

// Stands in where there is nothing to prepare, since calling an empty std::function throws.
void nothing(GaugeFrames&) {}

// Rows share one GaugeFrames and run in this order, so variables keep what earlier rows left in
// them. The first row writes 0 to every command variable, which is why the second need only set
// one. Monitor arguments are 0 for EDM700_L and 1 for EDM700_R.
const Scenario scenarios[] = {
    {"sound_bridge_idle", [](GaugeFrames& f) { f.command_channels(GaugeFrames::command_variable_count, 0.0); },
     [](GaugeFrames& f) { f.sound_frame(); }},
    {"sound_bridge_one_command", [](GaugeFrames& f) { f.command_channels(1, 2.0); },
     [](GaugeFrames& f) { f.sound_frame(); }},
    {"sound_bridge_all_commanded", [](GaugeFrames& f) { f.command_channels(GaugeFrames::channel_count, 1.0); },
     [](GaugeFrames& f) { f.sound_frame(); }},
    {"sound_floor", nothing, [](GaugeFrames& f) { f.sound_floor(); }},
    {"sound_host_calls_603", nothing, [](GaugeFrames& f) { f.sound_host_calls(); }},
    {"engine_monitor_EDM700_L", nothing, [](GaugeFrames& f) { f.monitor_frame(0); }},
    {"engine_monitor_EDM700_R", nothing, [](GaugeFrames& f) { f.monitor_frame(1); }},
    {"monitor_floor_EDM700_L", nothing, [](GaugeFrames& f) { f.monitor_floor(0); }},
    {"monitor_floor_EDM700_R", nothing, [](GaugeFrames& f) { f.monitor_floor(1); }},
    {"monitor_refreshes_EDM700_L", nothing, [](GaugeFrames& f) { f.monitor_refreshes(0); }},
    {"monitor_refreshes_EDM700_R", nothing, [](GaugeFrames& f) { f.monitor_refreshes(1); }},
};

}  // namespace

int main(int argc, char** argv) {
    if (help_asked(argc, argv)) {
        std::printf("usage: %s [FRAMES]   (frames per scenario for callgrind, default 1000)\n", argv[0]);
        return 0;
    }
    const long frames_per_scenario = count_argument(argc, argv, 1000, INT_MAX);
    // 0 is never a valid count, so it can mark a refused argument.
    if (frames_per_scenario == 0) {
        std::fprintf(stderr, "usage: %s [FRAMES]\n", argv[0]);
        return 2;
    }
    // Built before the loop so that loading and the first pre-updates stay out of the per-frame
    // work.
    GaugeFrames frames(beside_program(KESTRAWING_MODULE_PATH), beside_program(KESTRAWING_GAUGE_SOUND_PATH),
                       beside_program(KESTRAWING_FLOOR_MODULE_PATH));
    for (const Scenario& scenario : scenarios) {
        // Drops costs counted so far, so that the part holds this scenario alone.
        CALLGRIND_ZERO_STATS;
        for (long i = 0; i < frames_per_scenario; ++i) {
            scenario.prepare(frames);
            // Each request flips collection, so it must be off when the program starts
            // (--collect-atstart=no). If it started on, prepare would be counted and the frame
            // left out.
            CALLGRIND_TOGGLE_COLLECT;
            scenario.frame(frames);
            CALLGRIND_TOGGLE_COLLECT;
        }
        // The name becomes the dump's trigger text, by which a reader tells the parts apart.
        CALLGRIND_DUMP_STATS_AT(scenario.name);
    }
    std::printf("%ld frames per scenario\n", frames_per_scenario);
    return 0;
}
