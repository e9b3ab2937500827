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

void BM_MonitorRefreshBaseline(benchmark::State& state) {
    GaugeFrames& frames = benchmark_frames();
    const int engine = static_cast<int>(state.range(0));
    for (auto _ : state) frames.monitor_baseline(engine);
}
BENCHMARK(BM_MonitorRefreshBaseline)->Arg(0)->Arg(1);

}  // namespace
