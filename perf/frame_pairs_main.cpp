// SPDX-License-Identifier: MIT
// Paired timing of each gauge frame against its floors, in whichever build it was made for: the
// native module, or the real 32-bit Kestrawing.gau (run under wine here).
// Usage: kestrawing_frame_pairs [BLOCKS]   (default 200)
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "perf/frame_pairs.h"

int main(int argc, char** argv) {
    long blocks = 200;
    if (argc > 1) {
        char* end = nullptr;
        blocks = std::strtol(argv[1], &end, 10);
        if (end == argv[1] || *end != '\0') blocks = 0;
    }
    if (argc > 2 || blocks <= 0 || blocks > 1'000'000) {
        std::fprintf(stderr, "usage: %s [BLOCKS]  (a number of blocks from 1 to 1000000, default 200)\n",
                     argv[0]);
        return 2;
    }
    try {
        GaugeFrames frames(KESTRAWING_MODULE_PATH, KESTRAWING_GAUGE_SOUND_PATH, KESTRAWING_FLOOR_MODULE_PATH);
        std::printf("module %s\n", KESTRAWING_MODULE_PATH);
        print_paired_ratios(frames, static_cast<int>(blocks));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
