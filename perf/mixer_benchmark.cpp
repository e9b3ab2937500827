// SPDX-License-Identifier: MIT
// The GaugeSound mixer's share of a core: the 32 looping voices of mixer_voices.h's three cases,
// reported as `core_share`, the CPU time per second of sound.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "benchmark_main.h"
#include "mixer_voices.h"

namespace kestrawing::perf {

namespace {

using namespace gauge_sound;

void mix_voices(benchmark::State& state, const VoiceKinds& kinds) {
    FilterBank filters;
    const auto mixer = std::make_unique<Mixer>();
    play_voices(*mixer, filters, kinds);
    std::vector<int16_t> out(2 * device_buffer);
    for (auto _ : state) {
        mixer->mix(out.data(), device_buffer);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["core_share"] =
        benchmark::Counter(double(device_buffer) / output_rate,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Mixer32DemoVoices(benchmark::State& state) { mix_voices(state, demo_kinds()); }
BENCHMARK(BM_Mixer32DemoVoices);

void BM_Mixer32Voices22050Mono(benchmark::State& state) { mix_voices(state, mono_22050_kinds()); }
BENCHMARK(BM_Mixer32Voices22050Mono);

void BM_Mixer32Voices48000Stereo(benchmark::State& state) { mix_voices(state, stereo_48000_kinds()); }
BENCHMARK(BM_Mixer32Voices48000Stereo);

}  // namespace

}  // namespace kestrawing::perf

int main(int argc, char** argv) { return kestrawing::perf::run_benchmarks(argc, argv); }
