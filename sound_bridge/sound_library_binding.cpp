#include "sound_bridge/sound_library_binding.h"

#include "sound_bridge/sound_library_calls.h"

namespace {
constexpr const char* sound_library_name = "GaugeSound";
}

SoundLibraryBinding sound_library_binding = {nullptr, nullptr, nullptr, nullptr, false};

void bind_sound_library() {
    SoundLibraryBinding& binding = sound_library_binding;
    dynamic_library::Handle handle = dynamic_library::get_module_handle(sound_library_name);
    // Not found, or found under another handle: the library the module loaded was unloaded by
    // someone else since, and the module's reference went with it.
    if (handle != binding.library_handle) binding.owns_reference = false;
    if (!handle) {
        handle = dynamic_library::load_library(sound_library_name);
        binding.owns_reference = handle != nullptr;
    }
    binding.library_handle = handle;
    // Never look up with a null handle: on Windows that would search the program itself.
    binding.GaugePlaySound = handle ? dynamic_library::get_proc_address(handle, "GaugePlaySound") : nullptr;
    binding.GaugeStopSound = handle ? dynamic_library::get_proc_address(handle, "GaugeStopSound") : nullptr;
    binding.TerminateSounds = handle ? dynamic_library::get_proc_address(handle, "TerminateSounds") : nullptr;
}

void release_sound_library() {
    bind_sound_library();
    terminate_sounds();
    SoundLibraryBinding& binding = sound_library_binding;
    if (binding.owns_reference) {
        dynamic_library::free_library(binding.library_handle);
        binding.owns_reference = false;
    }
}
