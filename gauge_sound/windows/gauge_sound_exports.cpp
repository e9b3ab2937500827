// SPDX-License-Identifier: MIT
// GaugeSound.dll's three entries, cdecl, for the simulator's gauge thread. Each only copies its
// arguments into the command queue and returns: the files are read, decoded and played on the
// library's own thread (sound_thread.cpp). Results: 1 taken, 0 refused (a path or alias too
// long, or the queue full).
#include <cstring>

#include "command_queue.h"

using gauge_sound::SoundCommand;

namespace {

bool copy_text(char* to, size_t capacity, const char* text) {
    if (!text) text = "";
    const size_t length = std::strlen(text);
    if (length >= capacity) return false;
    std::memcpy(to, text, length + 1);
    return true;
}

}  // namespace

extern "C" {

int __cdecl GaugePlaySound(const char* path, const char* alias, int loop_flag) {
    SoundCommand command;
    command.kind = SoundCommand::play;
    command.loop = loop_flag != 0;
    if (!path || !copy_text(command.path, sizeof command.path, path) ||
        !copy_text(command.alias, sizeof command.alias, alias))
        return 0;
    return gauge_sound::command_queue().push(command) ? 1 : 0;
}

int __cdecl GaugeStopSound(const char* alias) {
    SoundCommand command;
    command.kind = SoundCommand::stop;
    if (!copy_text(command.alias, sizeof command.alias, alias)) return 0;
    return gauge_sound::command_queue().push(command) ? 1 : 0;
}

int __cdecl TerminateSounds(void) {
    SoundCommand command;
    command.kind = SoundCommand::terminate;
    return gauge_sound::command_queue().push(command) ? 1 : 0;
}

}  // extern "C"

// Under the loader lock nothing here waits for anything: the library's thread holds a reference
// of its own, so the library is only unloaded once that thread has ended. At process exit
// (`reserved` set) the thread may have been stopped anywhere; nothing is touched then.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        gauge_sound::command_queue().open();
    } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        gauge_sound::command_queue().close();
    }
    return TRUE;
}
