// SPDX-License-Identifier: MIT
#pragma once

namespace kestrawing::sound_bridge {

// The named variables through which the panel's XML gauges talk to the sound bridge: XMLSND1 ..
// XMLSND200, XMLStopSND and PanelViewActive. Everything that drives or watches the bridge takes
// them from here.
constexpr int sound_channel_count = 200;
// The channels' commands and the stop-all command.
constexpr int sound_command_variable_count = sound_channel_count + 1;

// Channel n's variable is this prefix followed by n in decimal.
inline constexpr char sound_channel_prefix[] = "XMLSND";
inline constexpr char stop_all_name[] = "XMLStopSND";
// Aligned as the channel names are, for the host's lookups.
alignas(16) inline constexpr char panel_view_active_name[] = "PanelViewActive";

}  // namespace kestrawing::sound_bridge
