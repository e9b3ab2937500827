// SPDX-License-Identifier: MIT
#include "engine_monitor/engine_monitor_state.h"

#include "engine_monitor/engine_monitor_tokens.h"

namespace {
constexpr EngineVars engine_vars_of(const engine_monitor_tokens::Engine& engine) {
    return {module_var(engine.egt), module_var(engine.cht), module_var(engine.pressure)};
}
}  // namespace

// The engine parameters: each engine's own simulator tokens.
EngineVars engine_vars[engine_count] = {
    engine_vars_of(engine_monitor_tokens::engines[engine_1]),
    engine_vars_of(engine_monitor_tokens::engines[engine_2]),
};
ModuleVar power_var = module_var(engine_monitor_tokens::power);
ModuleVar lights_var = module_var(engine_monitor_tokens::lights);

EngineMonitorState engine_states[engine_count] = {};
int32_t display_lit = 0;

// A token record for each engine the monitors bind.
static_assert(sizeof engine_monitor_tokens::engines / sizeof engine_monitor_tokens::engines[0] == engine_count);
