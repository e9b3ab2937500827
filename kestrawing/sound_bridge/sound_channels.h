// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstdint>

#include "sound_variable_names.h"

namespace kestrawing::sound_bridge {

// The 200 command channels and the stop-all command: their records (fixed names, plus the id and
// value taken afresh in every update; the texts live inline so the whole table is static data),
// the command values, and the pass of every update that carries the commands out.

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

// Command values in a channel's variable, compared exactly: a value that is not a number equals
// none of them, and any other value is no command. 0 is idle.
namespace sound_command {
constexpr double idle = 0.0;
constexpr double play_once = 1.0;
constexpr double play_looped = 2.0;
constexpr double stop = 3.0;
}  // namespace sound_command

// The only command XMLStopSND knows.
namespace stop_all_command_value {
constexpr double stop_all = 1.0;
}

// One pass over the 200 channels and the stop-all command: read all 201, carry out the commands
// in channel order, then stop-all, then write all 201 back. Runs in every pre-update after the
// library is bound.
void run_sound_channels();

}  // namespace kestrawing::sound_bridge
