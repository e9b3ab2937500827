// SPDX-License-Identifier: MIT
#pragma once

namespace kestrawing::sound_bridge {

// Pre-initialize: makes the bridge's 202 named variables exist for every gauge of the panel.
void register_sound_variables();

}  // namespace kestrawing::sound_bridge
