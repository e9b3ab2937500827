// SPDX-License-Identifier: MIT
// The calls where there is one calling convention (x64, and the native build): direct.
#include "sound_entry_call.h"

namespace kestrawing::sound_bridge {

void call_play_sound(void* entry, const char* wave_path, const char* alias, int32_t loop_flag) {
    reinterpret_cast<void (*)(const char*, const char*, int32_t)>(entry)(wave_path, alias, loop_flag);
}
void call_stop_sound(void* entry, const char* alias) { reinterpret_cast<void (*)(const char*)>(entry)(alias); }
void call_terminate_sounds(void* entry) { reinterpret_cast<void (*)()>(entry)(); }

}  // namespace kestrawing::sound_bridge
