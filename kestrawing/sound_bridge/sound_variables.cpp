// SPDX-License-Identifier: MIT
#include "sound_variables.h"

#include "panel_services.h"
#include "sound_channels.h"

namespace kestrawing::sound_bridge {

// Registers the names the command pass later looks up, from the same records, and publishes the
// panel window's visibility.
void register_sound_variables() {
    module::panel::register_named_var(panel_view_active_name);
    for (const SoundChannel& channel : sound_channels) module::panel::register_named_var(channel.var_name);
    module::panel::register_named_var(stop_all_command.var_name);
}

void publish_panel_view_active() {
    const double value = module::panel::is_panel_window_visible(0) ? 1.0 : 0.0;
    // The id is looked up in every call; none is kept from registration.
    module::panel::set_named_var(module::panel::find_named_var(panel_view_active_name), value);
}

}  // namespace kestrawing::sound_bridge
