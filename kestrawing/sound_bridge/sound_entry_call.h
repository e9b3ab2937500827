// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

namespace kestrawing::sound_bridge {

// Calls into the sound library's exports. On 32-bit x86 their calling convention is not known: an
// export may be cdecl (the caller pops the arguments) or stdcall (the callee pops them), so the
// calls go through a thunk that restores the stack pointer itself, and both work
// (sound_entry_thunk_call.cpp). x64 has one convention, and so has the native build: there they
// are plain calls (sound_entry_direct_call.cpp). Results are not used. The entry must not be null.
void call_play_sound(void* entry, const char* wave_path, const char* alias, int32_t loop_flag);
void call_stop_sound(void* entry, const char* alias);
void call_terminate_sounds(void* entry);

}  // namespace kestrawing::sound_bridge
