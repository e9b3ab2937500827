// SPDX-License-Identifier: MIT
// The library's own thread: reads and decodes the wave files, mixes and feeds the output. It
// starts with the library's loading and ends by itself when nothing plays and nothing was asked
// for a while (briefly after a terminate, as at the module's pre-kill, else after a minute), so
// nobody ever waits for it, not even the library's unloading. A call after that starts it again.
#include <algorithm>
#include <memory>
#include <string>

#include "command_queue.h"
#include "sound_cache.h"
#include "wave_output.h"

namespace gauge_sound {
namespace {

constexpr size_t cache_bound = 64u << 20;  // decoded samples kept, bytes
constexpr DWORD end_after_terminate_ms = 2000;
constexpr DWORD end_when_idle_ms = 60000;
constexpr DWORD output_idle_ms = 5000;  // the device is given back after this long of silence
constexpr DWORD poll_ms = 10;           // how soon a call is heard: callers never signal the thread

// The simulator's main folder: the folder of the process's program, with its separator.
std::string program_folder() {
    char name[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, name, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::string folder(name, length);
    const size_t separator = folder.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : folder.substr(0, separator + 1);
}

bool is_absolute(const char* path) {
    const bool drive = ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':';
    return drive || path[0] == '\\' || path[0] == '/';
}

struct Player {
    Mixer mixer;
    SoundCache cache{cache_bound};
    std::unique_ptr<WaveOutput> output;  // only while something plays, and a little after
    std::string folder = program_folder();
    bool terminated = false;  // the last command that came was a terminate

    void apply(const SoundCommand& command) {
        terminated = command.kind == SoundCommand::terminate;
        switch (command.kind) {
            case SoundCommand::play:
                if (auto sound =
                        cache.get(is_absolute(command.path) ? std::string(command.path) : folder + command.path))
                    mixer.play(std::move(sound), command.alias, command.loop);
                break;
            case SoundCommand::stop: mixer.stop(command.alias); break;
            case SoundCommand::terminate: mixer.stop_all(); break;
        }
    }

    void run(CommandQueue& queue) {
        DWORD last_command = GetTickCount(), last_sound = last_command;
        for (;;) {
            const DWORD now = GetTickCount();
            if (queue.take_overflow_terminate()) apply(SoundCommand{SoundCommand::terminate});
            SoundCommand command;
            while (queue.pop(command)) {
                apply(command);
                last_command = now;
            }
            if (mixer.playing()) {
                last_sound = now;
                if (!output) output = std::make_unique<WaveOutput>();
            }
            if (output) {
                output->pump(mixer);
                if (now - last_sound >= output_idle_ms) output.reset();
            }
            const DWORD quiet = std::min(now - last_command, now - last_sound);
            if (!mixer.playing() && quiet >= (terminated ? end_after_terminate_ms : end_when_idle_ms)) return;
            if (output && output->buffer_event())
                WaitForSingleObject(output->buffer_event(), poll_ms);
            else
                Sleep(poll_ms);
        }
    }
};

void play_until_idle(CommandQueue& queue) {
    // Memory may run out: what waits is then dropped and the thread ends; the next play starts
    // another.
    bool played = false;
    try {
        const auto player = std::make_unique<Player>();
        played = true;
        player->run(queue);
    } catch (...) {
    }
    SoundCommand dropped;
    if (!played)
        while (queue.pop(dropped)) continue;
}

}  // namespace

DWORD WINAPI sound_thread(void* own_reference) {
    CommandQueue& queue = command_queue();
    load_audio_drivers();
    // Commands that came while the player closed its output get a player of their own.
    do play_until_idle(queue);
    while (!queue.finish_thread());
    FreeLibraryAndExitThread(static_cast<HMODULE>(own_reference), 0);
}

}  // namespace gauge_sound
