// SPDX-License-Identifier: MIT
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "command_queue.h"
#include "output_device.h"

namespace kestrawing::gauge_sound {

// The library behind its three entries: the callers' queue and two threads of its own. The
// reader thread takes the calls, opens, decodes and streams the files and tells what cannot play;
// the mixing thread mixes and feeds the output device and never touches a file, so nothing a
// caller or a file does holds up what plays. Both start when the service opens (at the library's
// loading) and run, whatever the silence, until 2 s after a `TerminateSounds` with nothing asked
// since; the next call then starts them again.
class SoundService {
public:
    using MakeDevice = std::unique_ptr<OutputDevice> (*)();
    struct Setup {
        MakeDevice make_device = nullptr;
        // The library the threads run in, which they hold a reference to while they run, so it
        // is only unloaded once they have ended; null for a program's own service.
        HMODULE library = nullptr;
        std::string log_path;  // the refusals' log file, or empty
        std::string folder;    // relative paths are taken from here
        size_t cache_bytes = 64u << 20;
        size_t stream_above = 2u << 20;  // files whose samples take more are streamed
        DWORD end_after_terminate_ms = 2000;
    };

    void open(Setup setup);
    bool push(const SoundCommand& command) { return queue_.push(command); }
    bool running() { return queue_.thread_running(); }

private:
    static bool start(void* self);
    static DWORD WINAPI run(void* self);

    Setup setup_;
    CommandQueue queue_;
};

// The service of GaugeSound.dll.
SoundService& library_service();

}  // namespace kestrawing::gauge_sound
