// SPDX-License-Identifier: MIT
#include "sound_library.h"

#include "sound_entry_call.h"
#include "sound_library_name.h"

namespace kestrawing::sound_bridge {

namespace {

// Never asks with a null handle: on Windows that would search the program itself.
void* resolve(module::dynamic_library::Handle library, const char* export_name) {
    return library ? module::dynamic_library::get_proc_address(library, export_name) : nullptr;
}

}  // namespace

SoundLibraryBinding sound_library_binding = {nullptr, nullptr, nullptr, nullptr, false};

void bind_sound_library() {
    SoundLibraryBinding& binding = sound_library_binding;
    module::dynamic_library::Handle handle = module::dynamic_library::get_module_handle(sound_library_name);
    if (!handle) {
        // Not loaded: whatever reference the module held went with an unloading by someone else.
        handle = module::dynamic_library::load_library(sound_library_name);
        binding.owns_reference = handle != nullptr;
    }
    // Found: the module still holds its reference if it had one. (Had someone else unloaded the
    // module's copy and loaded the library again between two updates, the module could not tell.)
    binding.library_handle = handle;
    binding.GaugePlaySound = resolve(handle, "GaugePlaySound");
    binding.GaugeStopSound = resolve(handle, "GaugeStopSound");
    binding.TerminateSounds = resolve(handle, "TerminateSounds");
}

void release_sound_library() {
    bind_sound_library();
    terminate_sounds();
    SoundLibraryBinding& binding = sound_library_binding;
    if (binding.owns_reference) {
        module::dynamic_library::free_library(binding.library_handle);
        binding.owns_reference = false;
    }
}

bool play_sound(const char* wave_path, const char* alias, int32_t loop_flag) {
    void* entry = sound_library_binding.GaugePlaySound;
    if (!entry) return false;
    call_play_sound(entry, wave_path, alias, loop_flag);
    return true;
}

bool stop_sound(const char* alias) {
    void* entry = sound_library_binding.GaugeStopSound;
    if (!entry) return false;
    call_stop_sound(entry, alias);
    return true;
}

bool terminate_sounds() {
    void* entry = sound_library_binding.TerminateSounds;
    if (!entry) return false;
    call_terminate_sounds(entry);
    return true;
}

}  // namespace kestrawing::sound_bridge
