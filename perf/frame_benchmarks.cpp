// SPDX-License-Identifier: MIT
// A benchmark for each measured frame, under the frame's benchmark name.
#include <benchmark/benchmark.h>

#include "benchmark_frames.h"
#include "measured_frames.h"

namespace kestrawing::perf {

namespace {

[[maybe_unused]] const bool registered = [] {
    for (const MeasuredFrame* frame : measured_frames) {
        benchmark::RegisterBenchmark(frame->benchmark, [frame](benchmark::State& state) {
            GaugeFrames& frames = benchmark_frames();
            frame->setup(frames);
            for (auto _ : state) {
                frame->commands(frames);
                frame->run(frames);
            }
        });
    }
    return true;
}();

}  // namespace

}  // namespace kestrawing::perf
