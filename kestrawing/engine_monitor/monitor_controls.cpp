// SPDX-License-Identifier: MIT
#include "monitor_controls.h"

namespace kestrawing::engine_monitor {

// Steps a monitor through positions 1 to 7 and toggles lean-find; a start at 0 goes to 1, and 7
// wraps to 1.
void press_step_button(EngineMonitorState& state) {
    state.step_index = state.step_index >= seventh_position ? 1 : state.step_index + 1;
}

void press_lean_find_button(EngineMonitorState& state) {
    if (state.lean_find_active != 0) {
        state.lean_find_active = 0;
        return;
    }
    state.lean_find_active = 1;
    state.peak_egt = 0.0f;
    state.step_index = seventh_position;
    // Clearing this makes the next track_peak take the current EGT as a fresh peak.
    state.peak_reached = 0;
}

}  // namespace kestrawing::engine_monitor
