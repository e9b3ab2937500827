// SPDX-License-Identifier: MIT
// The time our GaugeSound.dll's entries take on the calling thread, the simulator's gauge thread:
// each kind of call many times, at most 200 calls between pauses of a frame (as the sound bridge
// makes at most 201 calls a frame), with the library's thread decoding and mixing meanwhile.
// Prints the median, the 99th percentile and the longest call of each kind, and the call that
// starts the library's thread again after it ended.
//   wine kestrawing_gauge_sound_calls.exe [GaugeSound.dll] [ROUNDS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "help_option.h"
#include "program_folder.h"

namespace kestrawing::perf {

namespace {

using Play = int(__cdecl*)(const char*, const char*, int);
using Stop = int(__cdecl*)(const char*);
using Terminate = int(__cdecl*)();

double now_us() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return double(count.QuadPart) * 1e6 / double(frequency.QuadPart);
}

void report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::printf("%-44s %8zu calls  median %7.2f us  p99 %7.2f us  max %8.2f us\n", what, times.size(),
                times[times.size() / 2], times[times.size() * 99 / 100], times.back());
}

// A 16-bit stereo file of `bytes` bytes of samples at 44,100 Hz.
void write_wave(const std::string& path, uint32_t bytes) {
    std::ofstream out(path, std::ios::binary);
    const auto put32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    put32(36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(2);
    put32(44100);
    put32(44100 * 4);
    put16(4);
    put16(16);
    out.write("data", 4);
    put32(bytes);
    std::vector<char> samples(bytes);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = char(i * 7);
    out.write(samples.data(), std::streamsize(samples.size()));
}

}  // namespace

}  // namespace kestrawing::perf

int main(int argc, char** argv) {
    using namespace kestrawing::perf;
    using namespace kestrawing::program_options;
    const char* usage = "usage: kestrawing_gauge_sound_calls.exe [GaugeSound.dll] [ROUNDS >= 1]\n";
    if (help_asked(argc, argv)) {
        std::printf("%s", usage);
        return 0;
    }
    if (const char* option = unknown_option(argc, argv)) {
        std::fprintf(stderr, "kestrawing_gauge_sound_calls: unknown option %s\n%s", option, usage);
        return 2;
    }
    const std::string our_library = kestrawing::host::beside_program(KESTRAWING_OUR_GAUGE_SOUND);
    const char* library_path = argc > 1 ? argv[1] : our_library.c_str();
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 50;
    HMODULE library = LoadLibraryA(library_path);
    if (!library || rounds < 1) {
        std::fprintf(stderr, "usage: kestrawing_gauge_sound_calls.exe [GaugeSound.dll] [ROUNDS >= 1]; %s %s\n",
                     library_path, library ? "loaded" : "would not load");
        return 2;
    }
    const auto play = reinterpret_cast<Play>(reinterpret_cast<void*>(GetProcAddress(library, "GaugePlaySound")));
    const auto stop = reinterpret_cast<Stop>(reinterpret_cast<void*>(GetProcAddress(library, "GaugeStopSound")));
    const auto terminate =
        reinterpret_cast<Terminate>(reinterpret_cast<void*>(GetProcAddress(library, "TerminateSounds")));
    if (!play || !stop || !terminate) return 2;

    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string small = std::string(temp) + "kestrawing_calls_small.wav";
    const std::string big = std::string(temp) + "kestrawing_calls_20MB.wav";
    write_wave(small, 44100);
    write_wave(big, 20'000'000);

    std::vector<double> first, looped, once, stopped, terminated;
    for (int round = 0; round < rounds; ++round) {
        double start = now_us();
        play(big.c_str(), "BIG", 1);  // the thread starts (or is there) and decodes 20 MB
        first.push_back(now_us() - start);
        for (int channel = 1; channel <= 100; ++channel) {
            const std::string alias = "SND" + std::to_string(channel);
            start = now_us();
            play(small.c_str(), alias.c_str(), 1);
            looped.push_back(now_us() - start);
            start = now_us();
            play(small.c_str(), "", 0);
            once.push_back(now_us() - start);
        }
        Sleep(55);
        for (int channel = 1; channel <= 100; ++channel) {
            const std::string alias = "SND" + std::to_string(channel);
            start = now_us();
            stop(alias.c_str());
            stopped.push_back(now_us() - start);
        }
        Sleep(55);
        start = now_us();
        terminate();  // the thread ends by itself; the next round's first play starts another
        terminated.push_back(now_us() - start);
        Sleep(55);
    }
    // The thread ends 2 s after a terminate; the next call starts it again on the caller's thread.
    std::vector<double> restarted;
    for (int round = 0; round < 5; ++round) {
        terminate();
        Sleep(2500);
        const double start = now_us();
        play(small.c_str(), "", 0);
        restarted.push_back(now_us() - start);
    }
    report("GaugePlaySound, 20 MB file, loop (first of a frame)", first);
    report("GaugePlaySound, alias, loop", looped);
    report("GaugePlaySound, empty alias, once", once);
    report("GaugeStopSound", stopped);
    report("TerminateSounds", terminated);
    report("GaugePlaySound, thread ended before (starts it)", restarted);
    FreeLibrary(library);
    DeleteFileA(small.c_str());
    DeleteFileA(big.c_str());
    return 0;
}
