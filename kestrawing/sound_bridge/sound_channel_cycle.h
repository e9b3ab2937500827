// SPDX-License-Identifier: MIT
#pragma once

namespace kestrawing::sound_bridge {

// One pass over the 200 channels and the stop-all command: read all 201, carry out the commands
// in channel order, then stop-all, then write all 201 back. Runs in every pre-update after the
// library is bound.
void run_sound_channels();

}  // namespace kestrawing::sound_bridge
