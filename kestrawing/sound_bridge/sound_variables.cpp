// SPDX-License-Identifier: MIT
#include "sound_bridge/sound_variables.h"

#include "module/panel_services.h"
#include "sound_bridge/panel_view_active.h"
#include "sound_bridge/sound_channels.h"

void register_sound_variables() {
    panel::register_named_var(panel_view_active_name);
    for (const SoundChannel& channel : sound_channels) panel::register_named_var(channel.var_name);
    panel::register_named_var(stop_all_command.var_name);
}
