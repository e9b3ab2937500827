// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include "perf/benchmark_frames.h"

namespace {

// Times the sound bridge's frame with no command, one command and every channel commanded, and
// beside them the floor and the host calls alone. All work on the frames benchmark_frames() hands
// out, so what one benchmark writes to the variables can still be there for the next.
void BM_SoundBridgeIdle(benchmark::State& state) {
    GaugeFrames& frames = benchmark_frames();
    // Clears every command variable once, outside the timed loop, so commands left by an earlier
    // benchmark don't count as idle frames.
    frames.command_channels(GaugeFrames::command_variable_count, 0.0);
    for (auto _ : state) frames.sound_frame();
}
BENCHMARK(BM_SoundBridgeIdle);

// The command is written again before each frame, as another gauge would; one write by id.
void BM_SoundBridgeOneCommand(benchmark::State& state) {
    GaugeFrames& frames = benchmark_frames();
    for (auto _ : state) {
        frames.command_channels(1, 2.0);
        frames.sound_frame();
    }
}
BENCHMARK(BM_SoundBridgeOneCommand);

void BM_SoundBridgeAllCommanded(benchmark::State& state) {
    GaugeFrames& frames = benchmark_frames();
    for (auto _ : state) {
        // Written inside the loop, so the time includes these writes as well as the frame.
        frames.command_channels(GaugeFrames::channel_count, 1.0);
        frames.sound_frame();
    }
}
BENCHMARK(BM_SoundBridgeAllCommanded);

void BM_SoundFloor(benchmark::State& state) {
    GaugeFrames& frames = benchmark_frames();
    for (auto _ : state) frames.sound_floor();
}
BENCHMARK(BM_SoundFloor);

void BM_SoundHostCalls(benchmark::State& state) {
    GaugeFrames& frames = benchmark_frames();
    for (auto _ : state) frames.sound_host_calls();
}
BENCHMARK(BM_SoundHostCalls);

}  // namespace
