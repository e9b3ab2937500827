// SPDX-License-Identifier: MIT
#include "engine_monitor_state.h"

#include "engine_monitor_tokens.h"

namespace kestrawing::engine_monitor {

namespace {
constexpr EngineVars engine_vars_of(const engine_monitor_tokens::Engine& engine) {
    return {module::module_var(engine.egt), module::module_var(engine.cht), module::module_var(engine.pressure)};
}
}  // namespace

// The engine parameters: each engine's own simulator tokens.
EngineVars engine_vars[engine_count] = {
    engine_vars_of(engine_monitor_tokens::engines[engine_1]),
    engine_vars_of(engine_monitor_tokens::engines[engine_2]),
};
module::ModuleVar power_var = module::module_var(engine_monitor_tokens::power);
module::ModuleVar lights_var = module::module_var(engine_monitor_tokens::lights);

EngineMonitorState engine_states[engine_count] = {};
int32_t display_lit = 0;

// A token record for each engine the monitors bind.
static_assert(sizeof engine_monitor_tokens::engines / sizeof engine_monitor_tokens::engines[0] == engine_count);

}  // namespace kestrawing::engine_monitor
