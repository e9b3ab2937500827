// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstdint>

// The 200 command channels and the stop-all command: fixed names, plus the id and value taken
// afresh in every update. The texts live inline so the whole table is static data.
constexpr int sound_channel_count = 200;

// The names the host looks up in every update start on 16-byte boundaries: the host's string
// routines read aligned text fastest.
struct SoundChannel {
    alignas(16) char var_name[sizeof("XMLSND200")];
    char alias[sizeof("SND200")];
    char wave_path[sizeof("sound\\Kestra\\SND200.wav")];
    int32_t number;
    int32_t var_id;
    double command_value;
};

struct StopAllCommand {
    alignas(16) char var_name[sizeof("XMLStopSND")];
    int32_t var_id;
    double command_value;
};

extern std::array<SoundChannel, sound_channel_count> sound_channels;
extern StopAllCommand stop_all_command;
