// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstdint>

#include "sound_variable_names.h"

namespace kestrawing::sound_bridge {

// The 200 command channels and the stop-all command: fixed names, plus the id and value taken
// afresh in every update. The texts live inline so the whole table is static data.

// What every update reads and writes of a command variable, apart from what only a command
// needs, so an idle update touches little more memory than its host calls do. The names start on
// 16-byte boundaries: the host's string routines read aligned text fastest.
struct SoundChannel {
    alignas(16) char var_name[sizeof(sound_channel_prefix) + 3];  // three digits for 200
    int32_t var_id;
    double command_value;
};

struct StopAllCommand {
    alignas(16) char var_name[sizeof(stop_all_name)];
    int32_t var_id;
    double command_value;
};

// What a channel's commands play and stop.
struct ChannelSound {
    char alias[sizeof("SND200")];
    char wave_path[sizeof("sound\\Kestra\\SND200.wav")];
};

// Channel n is entry n - 1 of both.
extern std::array<SoundChannel, sound_channel_count> sound_channels;
extern std::array<ChannelSound, sound_channel_count> channel_sounds;
extern StopAllCommand stop_all_command;

}  // namespace kestrawing::sound_bridge
