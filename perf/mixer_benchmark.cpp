// SPDX-License-Identifier: MIT
// The GaugeSound mixer's share of a core: 32 looping voices mixed a device buffer (1024 frames,
// 23 ms) at a time, reported as `core_share`, the CPU time per second of sound. The voices are
// the demo's three kinds of file in turn (a 22,050 Hz mono chime and an 11,025 Hz mono beep,
// both converted, a 44,100 Hz stereo hum that is not), then all converted from 22,050 Hz mono,
// then all converted from 48,000 Hz stereo.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "benchmark_main.h"
#include "mixer.h"

namespace kestrawing::perf {

namespace {

using namespace gauge_sound;

constexpr size_t voices = 32;
constexpr size_t device_buffer = 1024;

std::shared_ptr<const PcmSound> tone(uint32_t rate, uint16_t channels, double seconds) {
    auto sound = std::make_shared<PcmSound>();
    sound->rate = rate;
    sound->channels = channels;
    const size_t frames = size_t(rate * seconds);
    for (size_t i = 0; i < frames * channels; ++i)
        sound->samples.push_back(int16_t(std::lround(600 * std::sin(2 * 3.14159265358979 * 880 * double(i) / rate))));
    return sound;
}

void mix_voices(benchmark::State& state, const std::vector<std::shared_ptr<const PcmSound>>& kinds) {
    FilterBank filters;
    const auto mixer = std::make_unique<Mixer>();
    for (size_t i = 0; i < voices; ++i) {
        const auto& sound = kinds[i % kinds.size()];
        mixer->play({sound, nullptr, filters.filter_for(sound->rate)}, "V" + std::to_string(i), true);
    }
    std::vector<int16_t> out(2 * device_buffer);
    for (auto _ : state) {
        mixer->mix(out.data(), device_buffer);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["core_share"] =
        benchmark::Counter(double(device_buffer) / output_rate,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Mixer32DemoVoices(benchmark::State& state) {
    mix_voices(state, {tone(22050, 1, 0.6), tone(11025, 1, 0.4), tone(44100, 2, 0.5)});
}
BENCHMARK(BM_Mixer32DemoVoices);

void BM_Mixer32Voices22050Mono(benchmark::State& state) { mix_voices(state, {tone(22050, 1, 0.6)}); }
BENCHMARK(BM_Mixer32Voices22050Mono);

void BM_Mixer32Voices48000Stereo(benchmark::State& state) { mix_voices(state, {tone(48000, 2, 0.6)}); }
BENCHMARK(BM_Mixer32Voices48000Stereo);

}  // namespace

}  // namespace kestrawing::perf

int main(int argc, char** argv) { return kestrawing::perf::run_benchmarks(argc, argv); }
