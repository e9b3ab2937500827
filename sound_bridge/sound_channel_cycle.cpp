// SPDX-License-Identifier: MIT
#include "sound_bridge/sound_channel_cycle.h"

#include "module/panel_services.h"
#include "sound_bridge/sound_channels.h"
#include "sound_bridge/sound_commands.h"
#include "sound_bridge/sound_library_calls.h"

namespace {

// Whether the command was carried out; a value that is no command, or a command whose library
// entry is missing, is left in place.
bool carry_out(const SoundChannel& channel) {
    const double command = channel.command_value;
    if (command == sound_command::play_once) return play_sound(channel.wave_path, "", 0);
    if (command == sound_command::play_looped) return play_sound(channel.wave_path, channel.alias, 1);
    if (command == sound_command::stop) return stop_sound(channel.alias);
    return false;
}

}  // namespace

void run_sound_channels() {
    // Every value is read before any library call, so a command is sampled once per update.
    // Nearly every update finds all channels idle; noting that here spares the command tests.
    bool any_pending = false;
    for (SoundChannel& channel : sound_channels) {
        channel.var_id = panel::find_named_var(channel.var_name);
        channel.command_value = panel::get_named_var(channel.var_id);
        any_pending |= channel.command_value != sound_command::idle;
    }
    stop_all_command.var_id = panel::find_named_var(stop_all_command.var_name);
    stop_all_command.command_value = panel::get_named_var(stop_all_command.var_id);

    if (any_pending)
        for (SoundChannel& channel : sound_channels)
            if (carry_out(channel)) channel.command_value = sound_command::idle;

    // After the channel commands, so a sound started in this update is ended by it too.
    if (stop_all_command.command_value == stop_all_command_value::stop_all && terminate_sounds())
        stop_all_command.command_value = sound_command::idle;

    for (const SoundChannel& channel : sound_channels)
        panel::set_named_var(channel.var_id, channel.command_value);
    panel::set_named_var(stop_all_command.var_id, stop_all_command.command_value);
}
