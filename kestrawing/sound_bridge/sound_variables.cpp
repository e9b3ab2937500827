// SPDX-License-Identifier: MIT
#include "sound_variables.h"

#include "panel_services.h"
#include "panel_view_active.h"
#include "sound_channels.h"

namespace kestrawing::sound_bridge {

// Registers the panel-view variable, then one per channel record and last the stop-all command,
// with the command names read from the records themselves.
void register_sound_variables() {
    module::panel::register_named_var(panel_view_active_name);
    for (const SoundChannel& channel : sound_channels) module::panel::register_named_var(channel.var_name);
    module::panel::register_named_var(stop_all_command.var_name);
}

}  // namespace kestrawing::sound_bridge
