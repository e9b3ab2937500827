// SPDX-License-Identifier: MIT
#include "sound_bridge/panel_view_active.h"

#include "module/panel_services.h"

void publish_panel_view_active() {
    const double value = panel::is_panel_window_visible(0) ? 1.0 : 0.0;
    panel::set_named_var(panel::find_named_var(panel_view_active_name), value);
}
