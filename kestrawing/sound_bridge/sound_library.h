// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

#include "dynamic_library.h"

namespace kestrawing::sound_bridge {

// The sound library GaugeSound (by the name in sound_library_name.h) and its three entries, one
// record shared by every placement of the gauge. Bound afresh at every pre-update and pre-kill;
// an entry that could not be resolved is null and is never called.
struct SoundLibraryBinding {
    module::dynamic_library::Handle library_handle;
    void* GaugePlaySound;
    void* GaugeStopSound;
    void* TerminateSounds;
    // Whether library_handle carries the one reference the module took with load_library. A
    // library someone else loaded is only found, and its reference is not the module's to give up.
    bool owns_reference;
};

extern SoundLibraryBinding sound_library_binding;

void bind_sound_library();
// Ends all sounds, then gives up the module's own reference, if it holds one.
void release_sound_library();

// The sound library's operations through the current binding. Each returns whether the call was
// made: an entry that is missing is not called, and the command that wanted it stays pending.
bool play_sound(const char* wave_path, const char* alias, int32_t loop_flag);
bool stop_sound(const char* alias);
bool terminate_sounds();

}  // namespace kestrawing::sound_bridge
