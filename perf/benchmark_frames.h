// SPDX-License-Identifier: MIT
#pragma once
#include "perf/gauge_frames.h"

// One loaded module for the whole run: the host allows one at a time, and loading per benchmark
// would measure the loader.
inline GaugeFrames& benchmark_frames() {
    static GaugeFrames frames(KESTRAWING_MODULE_PATH, KESTRAWING_GAUGE_SOUND_PATH, KESTRAWING_FLOOR_MODULE_PATH);
    return frames;
}
