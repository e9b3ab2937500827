// SPDX-License-Identifier: MIT
// Plays a known signal through the library's WINMM device, as the mixing thread feeds it, and
// writes what it played, for winmm_null_sink_check.py to find in what the sound server recorded.
//   wine winmm_device_play.exe SECONDS PLAYED.raw
// Exit 0 once all of it was played, 3 when no device opens, 4 when a buffer never comes back.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "help_option.h"
#include "winmm_device.h"

int main(int argc, char** argv) {
    using namespace kestrawing::program_options;
    const char* usage = "usage: winmm_device_play.exe SECONDS PLAYED.raw\n";
    if (help_asked(argc, argv)) {
        std::printf("%s", usage);
        return 0;
    }
    if (argc != 3 || std::atof(argv[1]) <= 0 || unknown_option(argc, argv)) {
        std::fprintf(stderr, "winmm_device_play: expected a number of seconds above 0 and a file to write\n%s", usage);
        return 2;
    }
    constexpr uint32_t rate = 44100;
    constexpr size_t buffers = 4, frames = 1024;
    // Noise from a fixed seed, a different sequence on each side: any part of it is found again
    // only at its own place.
    std::vector<int16_t> signal(2 * size_t(std::atof(argv[1]) * rate));
    uint32_t seed = 12345;
    for (int16_t& sample : signal) {
        seed = seed * 1664525u + 1013904223u;
        sample = int16_t(int32_t(seed >> 16) % 16000 - 8000);
    }
    kestrawing::gauge_sound::WinmmDevice device;
    if (!device.open(rate, 2, buffers, frames)) {
        std::fprintf(stderr, "winmm_device_play: no wave device opened\n");
        return 3;
    }
    // A second of silence while the sound server gets going (what it takes in at the start, it
    // may play before its recording starts), the signal, then silence until every buffer of the
    // signal has come back played.
    const size_t lead_in = 2 * size_t(rate);
    size_t given = 0, silent = 0, lead = 0;
    for (DWORD last_free = GetTickCount(); silent < 2 * buffers;) {
        WaitForSingleObject(device.played_event(), 50);
        while (int16_t* buffer = device.free_buffer()) {
            last_free = GetTickCount();
            for (size_t i = 0; i < 2 * frames; ++i)
                buffer[i] = lead < lead_in ? (++lead, int16_t(0)) : given < signal.size() ? signal[given++] : 0;
            if (given == signal.size()) ++silent;
            if (!device.queue(buffer)) {
                std::fprintf(stderr, "winmm_device_play: the device refused a buffer\n");
                return 4;
            }
        }
        if (GetTickCount() - last_free > 5000) {
            std::fprintf(stderr, "winmm_device_play: no buffer came back for 5 s (%zu of %zu samples given)\n", given,
                         signal.size());
            return 4;
        }
    }
    device.close();
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out || std::fwrite(signal.data(), sizeof(int16_t), signal.size(), out) != signal.size() || std::fclose(out)) {
        std::fprintf(stderr, "winmm_device_play: cannot write %s\n", argv[2]);
        return 2;
    }
    return 0;
}
