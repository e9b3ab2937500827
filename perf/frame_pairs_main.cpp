// SPDX-License-Identifier: MIT
// Paired timing of each gauge frame against its floors, in whichever build it was made for: the
// native module, or the real 32-bit Kestrawing.gau (run under wine here).
// Usage: kestrawing_frame_pairs [BLOCKS]   (default 200)
#include <cstdio>
#include <exception>

#include "count_argument.h"
#include "frame_pairs.h"
#include "help_option.h"
#include "program_folder.h"

namespace kestrawing::perf {

// Every block's ratio is kept for the median; tools/measure-frames checks the same bound.
constexpr long most_blocks = 1'000'000;

}  // namespace kestrawing::perf

int main(int argc, char** argv) {
    using namespace kestrawing::host;
    using namespace kestrawing::perf;
    if (kestrawing::program_options::help_asked(argc, argv)) {
        std::printf("usage: %s [BLOCKS]  (a number of blocks from 1 to %ld, default 200)\n", argv[0], most_blocks);
        return 0;
    }
    const long blocks = count_argument(argc, argv, 200, most_blocks);
    if (blocks == 0) {
        std::fprintf(stderr, "usage: %s [BLOCKS]  (a number of blocks from 1 to %ld, default 200), got '%s'\n", argv[0],
                     most_blocks, argc > 2 ? "more than one argument" : argv[1]);
        return 2;
    }
    try {
        const std::string module = beside_program(KESTRAWING_MODULE_PATH);
        GaugeFrames frames(module, beside_program(KESTRAWING_GAUGE_SOUND_PATH),
                           beside_program(KESTRAWING_FLOOR_MODULE_PATH));
        std::printf("module %s\n", module.c_str());
        print_paired_ratios(frames, static_cast<int>(blocks));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
