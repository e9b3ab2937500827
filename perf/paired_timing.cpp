// SPDX-License-Identifier: MIT
#include "paired_timing.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace kestrawing::perf {

namespace {

// Times two pieces of work against each other in blocks and sums up the ratios of their times.
// Each block gives one ratio from two neighbouring measurements on the steady clock; the ratios
// are then sorted, since the quantiles and the extremes are read by position.
double seconds_for(const std::function<void()>& work, int calls) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The value at a fraction of the way through sorted values, between neighbours.
double quantile(const std::vector<double>& sorted, double fraction) {
    // Needs at least one value, as size() - 1 would wrap on none. With four values and fraction
    // 0.25 the position is 0.75: three quarters of the way from the first to the second.
    const double position = fraction * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<size_t>(position);
    // At fraction 1, or with a single value, there is no neighbour above, so the last value stands
    // in for it.
    const size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (position - static_cast<double>(below));
}

}  // namespace

PairedRatio time_paired(const std::function<void()>& frame, const std::function<void()>& floor, int blocks,
                        int calls_per_block) {
    // One block of each unmeasured, so caches and branch predictors start warm for both.
    seconds_for(frame, calls_per_block);
    seconds_for(floor, calls_per_block);
    std::vector<double> ratios;
    for (int block = 0; block < blocks; ++block) {
        double frame_time = 0.0;
        double floor_time = 0.0;
        if (block % 2 == 0) {
            frame_time = seconds_for(frame, calls_per_block);
            floor_time = seconds_for(floor, calls_per_block);
        } else {
            floor_time = seconds_for(floor, calls_per_block);
            frame_time = seconds_for(frame, calls_per_block);
        }
        // A floor too short for the clock to see gives 0 and no ratio, so fewer ratios than blocks
        // may remain.
        if (floor_time > 0.0) ratios.push_back(frame_time / floor_time);
    }
    // No blocks, or none with a measurable floor, gives a result of zeros.
    if (ratios.empty()) return {};
    std::sort(ratios.begin(), ratios.end());
    return {quantile(ratios, 0.5), quantile(ratios, 0.25), quantile(ratios, 0.75), ratios.front(), ratios.back()};
}

}  // namespace kestrawing::perf
