// SPDX-License-Identifier: MIT
#pragma once
#include "module_var.h"

namespace kestrawing::engine_monitor {

constexpr int engine_count = 2;
constexpr int engine_1 = 0;
constexpr int engine_2 = 1;
constexpr int cylinder_count = 6;
// step_index of the seventh position, the mark over the pressure bar.
constexpr int32_t seventh_position = 7;

struct EngineMonitorState {
    float egt_f;
    float cht_f;
    float display_egt;
    float cht_display;
    float peak_egt;
    float cyl_egt[cylinder_count];
    int32_t step_index;
    int32_t lean_find_active;
    int32_t peak_reached;
};

// The simulator values that belong to one engine; power and lighting are shared by both.
struct EngineVars {
    module::ModuleVar egt_var;
    module::ModuleVar cht_var;
    module::ModuleVar pressure_var;
};

extern EngineMonitorState engine_states[engine_count];
extern EngineVars engine_vars[engine_count];
extern module::ModuleVar power_var;
extern module::ModuleVar lights_var;
// Written by both monitors' updates, read by both monitors' powered elements.
extern int32_t display_lit;

// The one value that switches a monitor's face on; a value that is not a number is not it.
inline bool power_on() { return power_var.value == 1.0; }

}  // namespace kestrawing::engine_monitor
