// SPDX-License-Identifier: MIT
#pragma once

// Pre-initialize: makes the bridge's 202 named variables exist for every gauge of the panel.
void register_sound_variables();
