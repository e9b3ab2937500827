// SPDX-License-Identifier: MIT
#pragma once

// Aligned as the channel names are, for the host's lookups.
alignas(16) inline constexpr char panel_view_active_name[] = "PanelViewActive";

// Writes 1.0 or 0.0 into PanelViewActive, from whether the panel window is visible.
void publish_panel_view_active();
