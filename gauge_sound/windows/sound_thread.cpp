// SPDX-License-Identifier: MIT
// The library's own thread: reads and decodes the wave files, mixes and feeds the output. It
// starts with the first play and ends by itself once nothing plays (at once after a terminate,
// else after a few idle seconds), so nobody ever waits for it, not even the library's unloading.
#include <new>
#include <string>

#include "gauge_sound/sound_cache.h"
#include "gauge_sound/windows/command_queue.h"
#include "gauge_sound/windows/wave_output.h"

namespace gauge_sound {
namespace {

constexpr size_t cache_bound = 64u << 20;  // decoded samples kept, bytes
constexpr DWORD idle_end_ms = 5000;
constexpr DWORD wait_ms = 10;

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
    WaveOutput output;
    std::string folder = program_folder();

    // True after a terminate.
    bool apply(const SoundCommand& command) {
        switch (command.kind) {
        case SoundCommand::play:
            if (auto sound = cache.get(is_absolute(command.path) ? std::string(command.path) : folder + command.path))
                mixer.play(std::move(sound), command.alias, command.loop);
            return false;
        case SoundCommand::stop:
            mixer.stop(command.alias);
            return false;
        case SoundCommand::terminate:
            mixer.stop_all();
            return true;
        }
        return false;
    }

    void run(CommandQueue& queue) {
        DWORD idle_since = GetTickCount();
        for (;;) {
            bool terminated = false;
            SoundCommand command;
            while (queue.pop(command)) terminated = apply(command) || terminated;
            output.pump(mixer);
            const DWORD now = GetTickCount();
            if (mixer.playing()) idle_since = now;
            if ((terminated || now - idle_since >= idle_end_ms) && !mixer.playing()) return;
            const HANDLE events[] = {queue.wake_event(), output.buffer_event()};
            WaitForMultipleObjects(output.buffer_event() ? 2 : 1, events, FALSE, wait_ms);
        }
    }
};

void play_until_idle(CommandQueue& queue) {
    // Memory may run out: what waits is then dropped and the thread ends; the next play starts
    // another.
    bool played = false;
    try {
        Player* player = new (std::nothrow) Player;
        if (player) player->run(queue);
        delete player;
        played = player != nullptr;
    } catch (...) {
    }
    SoundCommand dropped;
    if (!played)
        while (queue.pop(dropped)) continue;
}

}  // namespace

DWORD WINAPI sound_thread(void* own_reference) {
    CommandQueue& queue = command_queue();
    // Commands that came while the player closed its output get a player of their own.
    do play_until_idle(queue);
    while (!queue.finish_thread());
    FreeLibraryAndExitThread(static_cast<HMODULE>(own_reference), 0);
}

}  // namespace gauge_sound
