// SPDX-License-Identifier: MIT
#include "panel_view_active.h"

#include "panel_services.h"

namespace kestrawing::sound_bridge {

// Publishes panel 0's visibility as 1.0 or 0.0, looking up the variable's id by name each time.
void publish_panel_view_active() {
    const double value = module::panel::is_panel_window_visible(0) ? 1.0 : 0.0;
    module::panel::set_named_var(module::panel::find_named_var(panel_view_active_name), value);
}

}  // namespace kestrawing::sound_bridge
