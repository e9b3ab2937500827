// SPDX-License-Identifier: MIT
#include "engine_monitor_update.h"

#include "double_precision.h"
#include "panel_services.h"

namespace kestrawing::engine_monitor {

namespace {

void select_readout_value(EngineMonitorState& state) {
    if (state.step_index == seventh_position && state.lean_find_active == 0) {
        state.display_egt = state.egt_f;
        return;
    }
    state.display_egt = state.peak_egt;
    if (state.step_index >= 1 && state.step_index <= cylinder_count)
        state.display_egt = state.cyl_egt[state.step_index - 1];
}

// The held peak is taken one update after a rise is seen, which is what lean-find shows.
void track_peak(EngineMonitorState& state) {
    if (state.peak_reached == 0) state.peak_egt = state.egt_f;
    state.peak_reached = state.peak_egt < state.egt_f ? 0 : 1;
}

}  // namespace

void update_engine_monitor(EngineMonitorState& state, EngineVars& vars, IndicatorValues& values, int32_t service) {
    if (service != module::gauge_service::pre_update) return;
    module::panel::refresh_module_var(vars.egt_var);
    module::panel::refresh_module_var(power_var);
    module::panel::refresh_module_var(vars.cht_var);
    module::panel::refresh_module_var(lights_var);
    module::panel::refresh_module_var(vars.pressure_var);
    // After the host's calls: the scope spans only arithmetic, which throws nothing, so it needs
    // no unwinding of its own.
    const module::DoublePrecision precision;

    state.egt_f = static_cast<float>(vars.egt_var.value - rankine_offset);
    state.cht_f = static_cast<float>(vars.cht_var.value);
    state.cht_display = state.cht_f;
    // From the stored float, not the double difference: the bars show what the readout shows.
    const double egt_f = state.egt_f;
    for (int k = 0; k < cylinder_count; ++k) state.cyl_egt[k] = static_cast<float>(egt_f * cylinder_egt_factor[k]);
    display_lit = power_var.value == 1.0 && lights_var.value == 1.0 ? 1 : 0;
    select_readout_value(state);
    track_peak(state);
    compute_indicator_values(state, vars, values);
}

}  // namespace kestrawing::engine_monitor
