// SPDX-License-Identifier: MIT
#pragma once
#include "engine_monitor_state.h"
#include "gauge_header.h"
#include "indicator_callbacks.h"

namespace kestrawing::engine_monitor {

// The instrument's calibration, which the shipped file fixes and panels rely on; not to be tuned.
// The simulator gives the exhaust gas temperature in degrees Rankine, the monitor shows Fahrenheit.
constexpr double rankine_offset = 459.67;
// Each cylinder's share of the engine's one temperature, cylinders 1 to 6.
constexpr double cylinder_egt_factor[cylinder_count] = {0.99, 0.985, 0.98, 1.01, 1.02, 1.015};

// Refreshes the engine's simulator values and recomputes its state and indicator values; only
// pre-update acts.
void update_engine_monitor(EngineMonitorState& state, EngineVars& vars, IndicatorValues& values, int32_t service);

// The gauge callback of one engine's monitor.
template <int engine>
void KW_STDCALL engine_monitor_update(module::GaugeHeader*, int32_t service, uintptr_t) {
    update_engine_monitor(engine_states[engine], engine_vars[engine], indicator_values[engine], service);
}

}  // namespace kestrawing::engine_monitor
