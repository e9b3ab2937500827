// SPDX-License-Identifier: MIT
#include "engine_monitor/engine_monitor_state.h"

// The engine parameters: each engine's own simulator tokens.
EngineVars engine_vars[engine_count] = {
    {module_var(0x237), module_var(0x92), module_var(0x232)},
    {module_var(0x241), module_var(0xb5), module_var(0x23c)},
};
ModuleVar power_var = module_var(0x16c);
ModuleVar lights_var = module_var(0x0a);

EngineMonitorState engine_states[engine_count] = {};
int32_t display_lit = 0;
