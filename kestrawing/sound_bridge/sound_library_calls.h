// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

namespace kestrawing::sound_bridge {

// The sound library's operations through the current binding. Each returns whether the call was
// made: an entry that is missing is not called, and the command that wanted it stays pending.
bool play_sound(const char* wave_path, const char* alias, int32_t loop_flag);
bool stop_sound(const char* alias);
bool terminate_sounds();

}  // namespace kestrawing::sound_bridge
