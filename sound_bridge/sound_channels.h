// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstdint>

// The 200 command channels and the stop-all command: fixed names, plus the id and value taken
// afresh in every update. The texts live inline so the whole table is static data.
constexpr int sound_channel_count = 200;

struct SoundChannel {
    int32_t number;
    char var_name[sizeof("XMLSND200")];
    char alias[sizeof("SND200")];
    char wave_path[sizeof("sound\\Kestra\\SND200.wav")];
    int32_t var_id;
    double command_value;
};

struct StopAllCommand {
    const char* var_name;
    int32_t var_id;
    double command_value;
};

extern std::array<SoundChannel, sound_channel_count> sound_channels;
extern StopAllCommand stop_all_command;
