// SPDX-License-Identifier: MIT
// GaugeSound.dll's three entries, cdecl, for the simulator's gauge thread. Each only copies its
// arguments into the command queue and returns: the files are read, decoded and played on the
// library's own threads (sound_service.cpp). Results: 1 taken, 0 refused (a path or alias too
// long, or the queue full).
#include <cstring>
#include <memory>
#include <string>

#include "sound_service.h"
#include "winmm_device.h"

using kestrawing::gauge_sound::SoundCommand;

namespace {

bool copy_text(char* to, size_t capacity, const char* text) {
    if (!text) text = "";
    const size_t length = std::strlen(text);
    if (length >= capacity) return false;
    std::memcpy(to, text, length + 1);
    return true;
}

// The folder of a module (the program's for null), with its separator.
std::string folder_of(HMODULE module) {
    char name[MAX_PATH];
    const DWORD length = GetModuleFileNameA(module, name, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::string folder(name, length);
    const size_t separator = folder.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : folder.substr(0, separator + 1);
}

std::unique_ptr<kestrawing::gauge_sound::OutputDevice> system_device() {
    return std::make_unique<kestrawing::gauge_sound::WinmmDevice>();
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
    return kestrawing::gauge_sound::library_service().push(command) ? 1 : 0;
}

int __cdecl GaugeStopSound(const char* alias) {
    SoundCommand command;
    command.kind = SoundCommand::stop;
    if (!copy_text(command.alias, sizeof command.alias, alias)) return 0;
    return kestrawing::gauge_sound::library_service().push(command) ? 1 : 0;
}

int __cdecl TerminateSounds(void) {
    SoundCommand command;
    command.kind = SoundCommand::terminate;
    return kestrawing::gauge_sound::library_service().push(command) ? 1 : 0;
}

}  // extern "C"

// Under the loader lock nothing here waits for anything: the library's threads hold a reference
// of their own, so the library is only unloaded once they have ended. The thread started now
// runs once the loading is done. The queue holds nothing to give back, so neither an unloading
// nor the process's exit (when the threads may have been stopped anywhere) touches anything.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        kestrawing::gauge_sound::SoundService::Setup setup;
        setup.make_device = system_device;
        setup.library = instance;
        setup.log_path = folder_of(instance) + "GaugeSound.log";
        setup.folder = folder_of(nullptr);
        kestrawing::gauge_sound::library_service().open(std::move(setup));
    }
    return TRUE;
}
