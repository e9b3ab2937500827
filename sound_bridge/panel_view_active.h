// SPDX-License-Identifier: MIT
#pragma once

constexpr const char* panel_view_active_name = "PanelViewActive";

// Writes 1.0 or 0.0 into PanelViewActive, from whether the panel window is visible.
void publish_panel_view_active();
