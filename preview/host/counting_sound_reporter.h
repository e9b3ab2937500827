// SPDX-License-Identifier: MIT
#pragma once

namespace kestrawing::host {

// The GaugeSound stand-in's reports counted instead of recorded, where the stand-in must cost
// little: nothing is stored, so it allocates nothing on the module's behalf. A program chooses it
// with start(), before it loads the stand-in, in place of the host's record of sound calls.
namespace counting_sound_reporter {

void start();
int reports();  // every play, stop and terminate since the last reset
void reset();

}  // namespace counting_sound_reporter

}  // namespace kestrawing::host
