// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include "perf/benchmark_frames.h"

namespace {

// Argument: 0 for EDM700_L, 1 for EDM700_R.
void each_engine(benchmark::State& state, void (GaugeFrames::*frame)(int)) {
    // The first call loads the module, before the timed loop; later benchmarks get the same
    // frames, with whatever state they hold.
    GaugeFrames& frames = benchmark_frames();
    const int engine = static_cast<int>(state.range(0));
    for (auto _ : state) (frames.*frame)(engine);
}

void BM_EngineMonitorFrame(benchmark::State& state) { each_engine(state, &GaugeFrames::monitor_frame); }
void BM_MonitorFloor(benchmark::State& state) { each_engine(state, &GaugeFrames::monitor_floor); }
void BM_MonitorRefreshes(benchmark::State& state) { each_engine(state, &GaugeFrames::monitor_refreshes); }
// The argument indexes two-entry arrays in GaugeFrames without a range check, so register 0 and 1
// only.
BENCHMARK(BM_EngineMonitorFrame)->Arg(0)->Arg(1);
BENCHMARK(BM_MonitorFloor)->Arg(0)->Arg(1);
BENCHMARK(BM_MonitorRefreshes)->Arg(0)->Arg(1);

}  // namespace
