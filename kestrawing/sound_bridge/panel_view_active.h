// SPDX-License-Identifier: MIT
#pragma once
#include "sound_variable_names.h"

namespace kestrawing::sound_bridge {

// Writes 1.0 or 0.0 into PanelViewActive, from whether the panel window is visible.
void publish_panel_view_active();

}  // namespace kestrawing::sound_bridge
