// SPDX-License-Identifier: MIT
// Runs each gauge's frame and its floors a number of times under callgrind, collecting only
// inside the frames and dumping one profile part per scenario named after it; without valgrind
// the client requests do nothing; then prints the frame and floor pairs with their instruction
// bounds. Usage: kestrawing_callgrind_frames FRAMES
#include <valgrind/callgrind.h>

#include <climits>
#include <cstdio>

#include "count_argument.h"
#include "help_option.h"
#include "measured_frames.h"
#include "program_folder.h"

int main(int argc, char** argv) {
    using namespace kestrawing::host;
    using namespace kestrawing::perf;
    if (kestrawing::program_options::help_asked(argc, argv)) {
        std::printf("usage: %s [FRAMES]   (frames per scenario for callgrind, default 1000)\n", argv[0]);
        return 0;
    }
    const long frames_per_scenario = count_argument(argc, argv, 1000, INT_MAX);
    if (frames_per_scenario == 0) {
        std::fprintf(stderr, "usage: %s [FRAMES]: FRAMES is a whole number from 1 to %d, got '%s'\n", argv[0], INT_MAX,
                     argc > 2 ? "more than one argument" : argv[1]);
        return 2;
    }
    GaugeFrames frames(beside_program(KESTRAWING_MODULE_PATH), beside_program(KESTRAWING_GAUGE_SOUND_PATH),
                       beside_program(KESTRAWING_FLOOR_MODULE_PATH));
    for (const MeasuredFrame* scenario : measured_frames) {
        scenario->setup(frames);
        CALLGRIND_ZERO_STATS;
        for (long i = 0; i < frames_per_scenario; ++i) {
            scenario->commands(frames);
            CALLGRIND_TOGGLE_COLLECT;
            scenario->run(frames);
            CALLGRIND_TOGGLE_COLLECT;
        }
        CALLGRIND_DUMP_STATS_AT(scenario->name);
    }
    std::printf("%ld frames per scenario\n", frames_per_scenario);
    // The ratios for tools/callgrind-frames: frame, floor, whether the floor is the host calls
    // alone, the bound (0: none).
    for (const FramePair& pair : frame_pairs)
        std::printf("pair %s %s %d %g\n", pair.frame->name, pair.floor->name, pair.host_calls_alone ? 1 : 0,
                    pair.instruction_bound);
    return 0;
}
