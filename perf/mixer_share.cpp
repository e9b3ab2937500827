// SPDX-License-Identifier: MIT
// The GaugeSound mixer's share of a core in a Windows build, where the Google benchmark is not
// built: the 32 looping voices of mixer_voices.h's three cases (kestrawing_mixer_benchmark's), on
// the path named (by default the one the processor's CPUID chooses).
// Each case is mixed in rounds of SECONDS of sound; the figure is the thread's CPU time per
// second of sound, and the wall time beside it (the thread's times count in steps of a clock
// tick under wine), the median and the lowest of the rounds.
//   wine kestrawing_mixer_share.exe [processor|plain|sse] [SECONDS] [ROUNDS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "help_option.h"
#include "mixer_voices.h"

namespace kestrawing::perf {

namespace {

using namespace gauge_sound;

double thread_seconds() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto ticks = [](const FILETIME& time) {
        return double((uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    };
    return (ticks(kernel) + ticks(user)) * 1e-7;
}

double wall_seconds() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return double(count.QuadPart) / double(frequency.QuadPart);
}

struct Share {
    double cpu, wall;  // percent of a core
};

Share mix_round(Mixer& mixer, double seconds) {
    std::vector<int16_t> out(2 * device_buffer);
    const size_t buffers = size_t(seconds * output_rate / device_buffer);
    const double cpu_start = thread_seconds(), wall_start = wall_seconds();
    for (size_t i = 0; i < buffers; ++i) mixer.mix(out.data(), device_buffer);
    const double sound = double(buffers * device_buffer) / output_rate;
    return {100 * (thread_seconds() - cpu_start) / sound, 100 * (wall_seconds() - wall_start) / sound};
}

void report_case(const char* name, MixKernels kernels, const VoiceKinds& kinds, double seconds, int rounds) {
    FilterBank filters;
    const auto mixer = std::make_unique<Mixer>(kernels);
    play_voices(*mixer, filters, kinds);
    std::vector<double> cpu, wall;
    for (int round = 0; round < rounds; ++round) {
        const Share share = mix_round(*mixer, seconds);
        cpu.push_back(share.cpu);
        wall.push_back(share.wall);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    std::printf("%-28s cpu median %5.2f %%  lowest %5.2f %%   wall median %5.2f %%  lowest %5.2f %%\n", name,
                cpu[cpu.size() / 2], cpu.front(), wall[wall.size() / 2], wall.front());
}

}  // namespace

}  // namespace kestrawing::perf

int main(int argc, char** argv) {
    using namespace kestrawing;
    using gauge_sound::MixKernels;
    const char* usage = "usage: kestrawing_mixer_share.exe [processor|plain|sse] [SECONDS > 0] [ROUNDS >= 1]\n";
    if (program_options::help_asked(argc, argv)) {
        std::printf("%s", usage);
        return 0;
    }
    if (const char* option = program_options::unknown_option(argc, argv)) {
        std::fprintf(stderr, "kestrawing_mixer_share: unknown option %s\n%s", option, usage);
        return 2;
    }
    MixKernels kernels = gauge_sound::processor_mix_kernels();
    if (argc > 1 && std::strcmp(argv[1], "plain") == 0)
        kernels = MixKernels::plain;
    else if (argc > 1 && std::strcmp(argv[1], "sse") == 0)
        kernels = MixKernels::sse;
    else if (argc > 1 && std::strcmp(argv[1], "processor") != 0) {
        std::fprintf(stderr, "kestrawing_mixer_share: unknown path %s\n%s", argv[1], usage);
        return 2;
    }
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    if (!(seconds > 0) || rounds < 1) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    std::printf("path %s, %d rounds of %g s of sound per case\n", kernels == MixKernels::sse ? "sse" : "plain", rounds,
                seconds);
    perf::report_case("the demo's three kinds", kernels, perf::demo_kinds(), seconds, rounds);
    perf::report_case("all 22,050 Hz mono", kernels, perf::mono_22050_kinds(), seconds, rounds);
    perf::report_case("all 48,000 Hz stereo", kernels, perf::stereo_48000_kinds(), seconds, rounds);
    return 0;
}
