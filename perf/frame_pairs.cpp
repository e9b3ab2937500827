// SPDX-License-Identifier: MIT
#include "frame_pairs.h"

#include <cstdio>

#include "measured_frames.h"
#include "paired_timing.h"

namespace kestrawing::perf {

void print_paired_ratios(GaugeFrames& frames, int blocks) {
    std::printf("paired time ratios: %d blocks, frame and floor alternated in each\n", blocks);
    std::printf("%-28s %-28s %7s %15s %15s  %s\n", "frame", "floor", "median", "quartiles", "range", "bound");
    for (const FramePair& pair : frame_pairs) {
        // A pair with no calls per block is not timed and gets no line.
        if (pair.calls_per_block == 0) continue;
        const MeasuredFrame& frame = *pair.frame;
        const MeasuredFrame& floor = *pair.floor;
        // Runs once per pair, ahead of the timing. commands, in contrast, is inside the frame's
        // callable and so repeats with every frame.
        frame.setup(frames);
        const PairedRatio ratio = time_paired(
            [&] {
                frame.commands(frames);
                frame.run(frames);
            },
            [&] { floor.run(frames); }, blocks, pair.calls_per_block);
        std::printf("%-28s %-28s %7.3f %7.3f-%-7.3f %7.3f-%-7.3f  ", frame.name, floor.name, ratio.median,
                    ratio.first_quartile, ratio.third_quartile, ratio.lowest, ratio.highest);
        // The median alone decides: with a bound of 1.50, a median of 1.50 is "within" even if the
        // range goes higher. A bound of 0 prints "-".
        if (pair.time_bound > 0.0) {
            std::printf("<= %.2f %s\n", pair.time_bound, ratio.median <= pair.time_bound ? "within" : "OVER");
        } else {
            std::printf("-\n");
        }
        // Shows each line when its pair is done, even through a pipe.
        std::fflush(stdout);
    }
}

}  // namespace kestrawing::perf
