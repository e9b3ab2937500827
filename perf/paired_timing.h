// SPDX-License-Identifier: MIT
#pragma once
#include <functional>

namespace kestrawing::perf {

// A frame's time over its floor's, both run in the same process in alternating blocks, so a
// change in the machine's speed falls on both: the median of the per-block ratios, with its
// quartiles and extremes as the spread.
struct PairedRatio {
    double median = 0.0;
    double first_quartile = 0.0;
    double third_quartile = 0.0;
    double lowest = 0.0;
    double highest = 0.0;
};

// Each block times calls_per_block frames and as many floors, the one that goes first taking
// turns from block to block.
PairedRatio time_paired(const std::function<void()>& frame, const std::function<void()>& floor, int blocks,
                        int calls_per_block);

}  // namespace kestrawing::perf
