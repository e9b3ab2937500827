// SPDX-License-Identifier: MIT
#pragma once
#include "gauge_frames.h"
#include "program_folder.h"

namespace kestrawing::perf {

// One loaded module for the whole run: the host allows one at a time, and loading per benchmark
// would measure the loader.
inline GaugeFrames& benchmark_frames() {
    static GaugeFrames frames(host::beside_program(KESTRAWING_MODULE_PATH),
                              host::beside_program(KESTRAWING_GAUGE_SOUND_PATH),
                              host::beside_program(KESTRAWING_FLOOR_MODULE_PATH));
    return frames;
}

}  // namespace kestrawing::perf
