// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include "perf/benchmark_frames.h"

namespace {

// Argument: 0 for EDM700_L, 1 for EDM700_R.
void BM_EngineMonitorFrame(benchmark::State& state) {
    GaugeFrames& frames = benchmark_frames();
    const int engine = static_cast<int>(state.range(0));
    for (auto _ : state) frames.monitor_frame(engine);
}
BENCHMARK(BM_EngineMonitorFrame)->Arg(0)->Arg(1);

void BM_MonitorFloor(benchmark::State& state) {
    GaugeFrames& frames = benchmark_frames();
    const int engine = static_cast<int>(state.range(0));
    for (auto _ : state) frames.monitor_floor(engine);
}
BENCHMARK(BM_MonitorFloor)->Arg(0)->Arg(1);

void BM_MonitorOldFloor(benchmark::State& state) {
    GaugeFrames& frames = benchmark_frames();
    const int engine = static_cast<int>(state.range(0));
    for (auto _ : state) frames.old_monitor_floor(engine);
}
BENCHMARK(BM_MonitorOldFloor)->Arg(0)->Arg(1);

}  // namespace
