// SPDX-License-Identifier: MIT
#pragma once
#include <array>

#include "engine_monitor_state.h"
#include "mouse_area.h"

namespace kestrawing::engine_monitor {

// Connects mouse clicks to one engine's state. The handlers ignore both arguments, so the engine
// is fixed by the template parameter, and each monitor's list must carry its own instantiations.
// The count covers the parent and end markers as well as the buttons.
constexpr int monitor_mouse_area_count = 11;
using MonitorMouseAreas = std::array<module::MouseArea, monitor_mouse_area_count>;

// Each engine's list, bound to its own state through its handlers.
extern MonitorMouseAreas monitor_mouse_areas[engine_count];

void press_step_button(EngineMonitorState& state);
void press_lean_find_button(EngineMonitorState& state);

template <int engine>
int32_t KW_STDCALL step_button_click(module::PixelPoint*, uint32_t) {
    press_step_button(engine_states[engine]);
    return 0;
}

template <int engine>
int32_t KW_STDCALL lean_find_button_click(module::PixelPoint*, uint32_t) {
    press_lean_find_button(engine_states[engine]);
    return 0;
}

}  // namespace kestrawing::engine_monitor
