// SPDX-License-Identifier: MIT
#include "sound_library_calls.h"

#include "sound_entry_call.h"
#include "sound_library_binding.h"

namespace kestrawing::sound_bridge {

// Makes the sound library's calls through whatever binding is current. Each method takes its entry
// from the shared record, returns false without calling when it is null, and otherwise returns
// true, which says nothing of how the library fared.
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
