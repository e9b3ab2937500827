// SPDX-License-Identifier: MIT
// The time our GaugeSound.dll's entries take on the calling thread, the simulator's gauge thread:
// each kind of call many times, at most 200 calls between pauses of a frame (as the sound bridge
// makes at most 201 calls a frame), with the library's threads streaming and mixing meanwhile.
// First a sound, a minute of silence (an ordinary stretch of a flight) and a frame of calls; then
// the frames, with the median, the 99th percentile and the longest call of each kind. The first
// call after the silence is held against the first calls of the frames, measured in the same run:
// more than ten times theirs fails (exit 1), as a thread started on the caller's thread would.
// Then eight threads calling at once, as panels whose gauges run on several threads might: the
// longest call of each kind must stay within 100 us (exit 1 otherwise) in one of up to ten runs,
// since no call waits for another caller. Last, what the first call after a terminate costs, which starts the library's
// threads again.
//   wine kestrawing_gauge_sound_calls.exe [GaugeSound.dll] [ROUNDS] [SILENT_SECONDS]
// With KESTRAWING_MEASURE_AFTER naming a file, the silence also lasts until that file is there:
// tools/run-tests starts the program while the machine still builds, and makes the file once
// nothing but timed work runs, so that the silence costs the run no time of its own and what is
// measured is measured on a quiet machine.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "help_option.h"
#include "program_folder.h"
#include "wave_writer.h"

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
    const std::vector<uint8_t> header = gauge_sound::wave_header(gauge_sound::WaveHeaderFields{}, bytes);
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    std::vector<char> samples(bytes);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = char(i * 7);
    out.write(samples.data(), std::streamsize(samples.size()));
}

// Until the file KESTRAWING_MEASURE_AFTER names is there, if it names one: a Linux path, which
// wine's drive Z: holds.
void wait_for_a_quiet_machine() {
    const char* named = std::getenv("KESTRAWING_MEASURE_AFTER");
    if (!named || !*named) return;
    std::string path = named;
    if (path[0] == '/') {
        std::replace(path.begin(), path.end(), '/', '\\');
        path = "Z:" + path;
    }
    while (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(100);
}

// The longest call each of several threads may take while the others call too.
constexpr double most_contended_us = 100;
constexpr int most_contended_runs = 10;

struct Entries {
    Play play;
    Stop stop;
    Terminate terminate;
};

struct CallTimes {
    std::vector<double> looped, once, stopped, terminated;
};

// `threads` threads, started together each round, each making its frame's calls as fast as it
// can: a play under an alias of its own and one under the empty alias for each of 25 channels,
// their 25 stops and a terminate.
CallTimes contended_calls(int threads, int rounds, const Entries& calls, const std::string& sound) {
    std::vector<CallTimes> times(static_cast<size_t>(threads));
    // Each round the threads sleep until it is near, then all wait for its start together, so
    // that they call at the same moment without keeping cores busy for the frame's pause.
    std::atomic<int> round_near{-1}, round_started{-1}, ready{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t)
        callers.emplace_back([&, t] {
            CallTimes& mine = times[size_t(t)];
            for (int round = 0; round < rounds; ++round) {
                ready.fetch_add(1);
                while (round_near.load() < round) Sleep(1);
                while (round_started.load() < round) continue;
                for (int channel = 1; channel <= 25; ++channel) {
                    const std::string alias = "T" + std::to_string(t) + "_" + std::to_string(channel);
                    double start = now_us();
                    calls.play(sound.c_str(), alias.c_str(), 1);
                    mine.looped.push_back(now_us() - start);
                    start = now_us();
                    calls.play(sound.c_str(), "", 0);
                    mine.once.push_back(now_us() - start);
                }
                for (int channel = 1; channel <= 25; ++channel) {
                    const std::string alias = "T" + std::to_string(t) + "_" + std::to_string(channel);
                    const double start = now_us();
                    calls.stop(alias.c_str());
                    mine.stopped.push_back(now_us() - start);
                }
                const double start = now_us();
                calls.terminate();
                mine.terminated.push_back(now_us() - start);
            }
        });
    for (int round = 0; round < rounds; ++round) {
        while (ready.load() < threads * (round + 1)) Sleep(0);
        Sleep(55);  // the frame's pause: the library's threads take what came
        round_near.store(round);
        Sleep(5);
        round_started.store(round);
    }
    for (std::thread& caller : callers) caller.join();
    CallTimes all;
    for (const CallTimes& mine : times) {
        all.looped.insert(all.looped.end(), mine.looped.begin(), mine.looped.end());
        all.once.insert(all.once.end(), mine.once.begin(), mine.once.end());
        all.stopped.insert(all.stopped.end(), mine.stopped.begin(), mine.stopped.end());
        all.terminated.insert(all.terminated.end(), mine.terminated.begin(), mine.terminated.end());
    }
    return all;
}

double longest_of(const CallTimes& times) {
    double longest = 0;
    for (const std::vector<double>* kind : {&times.looped, &times.once, &times.stopped, &times.terminated})
        longest = std::max(longest, *std::max_element(kind->begin(), kind->end()));
    return longest;
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The library's three entries; none if one is missing.
std::optional<Entries> bound_entries(HMODULE library) {
    const auto play = reinterpret_cast<Play>(reinterpret_cast<void*>(GetProcAddress(library, "GaugePlaySound")));
    const auto stop = reinterpret_cast<Stop>(reinterpret_cast<void*>(GetProcAddress(library, "GaugeStopSound")));
    const auto terminate =
        reinterpret_cast<Terminate>(reinterpret_cast<void*>(GetProcAddress(library, "TerminateSounds")));
    if (!play || !stop || !terminate) return std::nullopt;
    return Entries{play, stop, terminate};
}

struct Silence {
    double seconds;
    std::vector<double> after;  // the frame of 200 calls that follows it
};

// A sound that ends, then a minute without a call and without a sound, then a frame of calls.
Silence calls_after_silence(const Entries& calls, const std::string& small, int silent_seconds) {
    calls.play(small.c_str(), "", 0);
    const double silence_began = now_us();
    Sleep(DWORD(silent_seconds) * 1000);
    wait_for_a_quiet_machine();
    Silence silence{(now_us() - silence_began) / 1e6, {}};
    for (int channel = 1; channel <= 200; ++channel) {
        const std::string alias = "SND" + std::to_string(channel);
        const double start = now_us();
        calls.play(small.c_str(), alias.c_str(), channel % 2);
        silence.after.push_back(now_us() - start);
    }
    calls.terminate();
    return silence;
}

struct FrameTimes {
    std::vector<double> first;  // the first call of each frame, a loop of the 20 MB file
    CallTimes calls;
};

// `rounds` frames of calls from one thread, with the frame's pause between plays, stops and the
// terminate.
FrameTimes frame_calls(const Entries& calls, const std::string& small, const std::string& big, int rounds) {
    FrameTimes times;
    for (int round = 0; round < rounds; ++round) {
        double start = now_us();
        calls.play(big.c_str(), "BIG", 1);  // the threads are there; the reader opens 20 MB
        times.first.push_back(now_us() - start);
        for (int channel = 1; channel <= 100; ++channel) {
            const std::string alias = "SND" + std::to_string(channel);
            start = now_us();
            calls.play(small.c_str(), alias.c_str(), 1);
            times.calls.looped.push_back(now_us() - start);
            start = now_us();
            calls.play(small.c_str(), "", 0);
            times.calls.once.push_back(now_us() - start);
        }
        Sleep(55);
        for (int channel = 1; channel <= 100; ++channel) {
            const std::string alias = "SND" + std::to_string(channel);
            start = now_us();
            calls.stop(alias.c_str());
            times.calls.stopped.push_back(now_us() - start);
        }
        Sleep(55);
        start = now_us();
        calls.terminate();  // nothing comes for less than the 2 s after which the threads would end
        times.calls.terminated.push_back(now_us() - start);
        Sleep(55);
    }
    return times;
}

struct Contended {
    CallTimes times;
    double longest = 0;
    int runs = 0;
};

// Runs until one keeps every call within the bound, at most ten, and keeps the one whose longest
// call is the shortest: on a busy machine the system may take a core from one thread for a
// moment in any run (the timed tests run side by side), where a wait for another caller would
// come back in each.
Contended least_contended(const Entries& calls, int rounds, const std::string& small) {
    Contended best;
    for (; best.runs < most_contended_runs && (best.runs == 0 || best.longest > most_contended_us); ++best.runs) {
        CallTimes times = contended_calls(8, rounds, calls, small);
        const double longest = longest_of(times);
        if (best.runs == 0 || longest < best.longest) {
            best.times = std::move(times);
            best.longest = longest;
        }
    }
    return best;
}

// The threads end 2 s after a terminate; the next call starts them again on the caller's thread.
std::vector<double> restarted_calls(const Entries& calls, const std::string& small) {
    std::vector<double> restarted;
    for (int round = 0; round < 5; ++round) {
        calls.terminate();
        Sleep(2500);
        const double start = now_us();
        calls.play(small.c_str(), "", 0);
        restarted.push_back(now_us() - start);
    }
    return restarted;
}

void report_all(const FrameTimes& frames, const Silence& silence, const std::vector<double>& restarted,
                const Contended& contended) {
    report("GaugePlaySound, 20 MB file, loop (first of a frame)", frames.first);
    report("GaugePlaySound, alias, loop", frames.calls.looped);
    report("GaugePlaySound, empty alias, once", frames.calls.once);
    report("GaugeStopSound", frames.calls.stopped);
    report("TerminateSounds", frames.calls.terminated);
    std::printf("after %.0f s of silence: first call %.2f us, the frame's 200 calls median %.2f us, longest %.2f us\n",
                silence.seconds, silence.after.front(), median(silence.after),
                *std::max_element(silence.after.begin(), silence.after.end()));
    report("GaugePlaySound, after a terminate 2.5 s before (starts the threads)", restarted);
    report("8 threads at once: GaugePlaySound, alias, loop", contended.times.looped);
    report("8 threads at once: GaugePlaySound, empty alias", contended.times.once);
    report("8 threads at once: GaugeStopSound", contended.times.stopped);
    report("8 threads at once: TerminateSounds", contended.times.terminated);
}

}  // namespace

}  // namespace kestrawing::perf

int main(int argc, char** argv) {
    using namespace kestrawing::perf;
    using namespace kestrawing::program_options;
    const char* usage =
        "usage: kestrawing_gauge_sound_calls.exe [GaugeSound.dll] [ROUNDS >= 1] [SILENT_SECONDS >= 0]\n";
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
    const int silent_seconds = argc > 3 ? std::atoi(argv[3]) : 61;
    HMODULE library = LoadLibraryA(library_path);
    if (!library || rounds < 1 || silent_seconds < 0) {
        std::fprintf(stderr,
                     "usage: kestrawing_gauge_sound_calls.exe [GaugeSound.dll] [ROUNDS >= 1] [SILENT_SECONDS >= 0]; "
                     "%s %s\n",
                     library_path, library ? "loaded" : "would not load");
        return 2;
    }
    const std::optional<Entries> calls = bound_entries(library);
    if (!calls) return 2;

    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string small = std::string(temp) + "kestrawing_calls_small.wav";
    const std::string big = std::string(temp) + "kestrawing_calls_20MB.wav";
    write_wave(small, 44100);
    write_wave(big, 20'000'000);

    const Silence silence = calls_after_silence(*calls, small, silent_seconds);
    const FrameTimes frames = frame_calls(*calls, small, big, rounds);
    const Contended contended = least_contended(*calls, rounds, small);
    const std::vector<double> restarted = restarted_calls(*calls, small);
    report_all(frames, silence, restarted, contended);
    FreeLibrary(library);
    DeleteFileA(small.c_str());
    DeleteFileA(big.c_str());
    const double ratio = silence.after.front() / median(frames.first);
    std::printf("first call after the silence / median first call of a frame: %.2f (at most 10)\n", ratio);
    std::printf("longest call of 8 threads at once, the best of %d runs: %.2f us (at most %.0f)\n", contended.runs,
                contended.longest, most_contended_us);
    return ratio <= 10 && contended.longest <= most_contended_us ? 0 : 1;
}
