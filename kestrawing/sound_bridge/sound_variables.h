// SPDX-License-Identifier: MIT
#pragma once
#include "sound_variable_names.h"

namespace kestrawing::sound_bridge {

// Pre-initialize: makes the bridge's 202 named variables exist for every gauge of the panel.
void register_sound_variables();

// Writes 1.0 or 0.0 into PanelViewActive, from whether the panel window is visible.
void publish_panel_view_active();

}  // namespace kestrawing::sound_bridge
