// SPDX-License-Identifier: MIT
#pragma once

namespace kestrawing::host {

// Stands in for the host program's sound trace where the stand-in must cost little: the GaugeSound
// stand-in's reports are counted, not stored, so it allocates nothing on the module's behalf. A
// program links this (as objects, ahead of the host library) instead of the host's trace, and
// exports its symbols.
namespace counting_sound_reporter {

int reports();  // every play, stop and terminate since the last reset
void reset();

}  // namespace counting_sound_reporter

}  // namespace kestrawing::host
