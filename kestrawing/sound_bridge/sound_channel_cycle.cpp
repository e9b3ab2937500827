// SPDX-License-Identifier: MIT
#include "sound_channel_cycle.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "panel_services.h"
#include "sound_channels.h"
#include "sound_commands.h"
#include "sound_library_calls.h"

namespace kestrawing::sound_bridge {

namespace {

// Whether the command was carried out; a value that is no command, or a command whose library
// entry is missing, is left in place.
bool carry_out(double command, const ChannelSound& sound) {
    if (command == sound_command::play_once) return play_sound(sound.wave_path, "", 0);
    if (command == sound_command::play_looped) return play_sound(sound.wave_path, sound.alias, 1);
    if (command == sound_command::stop) return stop_sound(sound.alias);
    return false;
}

}  // namespace

void run_sound_channels() {
    // Every value is read before any library call, so a command is sampled once per update.
    // Nearly every update finds all channels idle (+0.0, no bit set); gathering the values' bits
    // here spares it the command tests. Any other value, -0.0 too, goes through them.
    uint64_t value_bits = 0;
    for (SoundChannel& channel : sound_channels) {
        channel.var_id = module::panel::find_named_var(channel.var_name);
        channel.command_value = module::panel::get_named_var(channel.var_id);
        uint64_t bits;
        std::memcpy(&bits, &channel.command_value, sizeof bits);
        value_bits |= bits;
    }
    stop_all_command.var_id = module::panel::find_named_var(stop_all_command.var_name);
    stop_all_command.command_value = module::panel::get_named_var(stop_all_command.var_id);

    if (value_bits != 0)
        for (std::size_t i = 0; i < sound_channels.size(); ++i)
            if (carry_out(sound_channels[i].command_value, channel_sounds[i]))
                sound_channels[i].command_value = sound_command::idle;

    // After the channel commands, so a sound started in this update is ended by it too.
    if (stop_all_command.command_value == stop_all_command_value::stop_all && terminate_sounds())
        stop_all_command.command_value = sound_command::idle;

    for (const SoundChannel& channel : sound_channels)
        module::panel::set_named_var(channel.var_id, channel.command_value);
    module::panel::set_named_var(stop_all_command.var_id, stop_all_command.command_value);
}

}  // namespace kestrawing::sound_bridge
