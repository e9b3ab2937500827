// SPDX-License-Identifier: MIT
#pragma once
#include "gauge_frames.h"

namespace kestrawing::perf {

// Times each gauge frame against its floors in alternating blocks and prints a line per pair:
// the median ratio, its quartiles and extremes, and its bound with "within" or "OVER".
void print_paired_ratios(GaugeFrames& frames, int blocks);

}  // namespace kestrawing::perf
