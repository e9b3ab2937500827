// SPDX-License-Identifier: MIT
#include "indicator_callbacks.h"

#include "readout_text.h"

namespace kestrawing::engine_monitor {

namespace {

// Gives the host each indicator's visibility, lighting and value or text. The update runs
// compute_indicator_values first, which leaves the bars' and marks' values in indicator_values;
// the callbacks then hand them back and set the element's image flags from power, lighting and
// engine state. The flag rules differ in the power they accept: at 0.5 only the four-digit readout
// shows, at 1.0 the others may too.
constexpr int egt_readout_width = 4;
constexpr int cht_readout_width = 3;

// Once shown, a switched element stays self-lit whatever the lighting says.
void apply_switched_rule(uint32_t& flags, bool condition) {
    if (condition && power_on()) {
        flags &= ~module::image_hidden;
        flags |= module::image_bright;
    } else {
        flags |= module::image_hidden;
    }
}

void apply_powered_rule(uint32_t& flags) {
    // Light and visibility are set apart: with power at 1 and the lights off, a bar shows unlit.
    if (display_lit == 1)
        flags |= module::image_bright;
    else
        flags &= ~module::image_bright;
    if (power_on())
        flags &= ~module::image_hidden;
    else
        flags |= module::image_hidden;
}

// The four-digit readout alone stays on for any power value but exactly 0.
void apply_four_digit_readout_rule(uint32_t& flags) {
    if (power_var.value == 0.0) {
        flags |= module::image_hidden;
    } else {
        flags &= ~module::image_hidden;
        flags |= module::image_bright;
    }
}

}  // namespace

double egt_readout(const EngineMonitorState& state, module::StringElement& element) {
    apply_four_digit_readout_rule(element.common.image_flags);
    write_readout_text(element.text, element.char_count, state.display_egt, egt_readout_width);
    return 0.0;
}

double cht_readout(const EngineMonitorState& state, module::StringElement& element) {
    // With the condition fixed at true, power alone decides.
    apply_switched_rule(element.common.image_flags, true);
    write_readout_text(element.text, element.char_count, state.cht_display, cht_readout_width);
    return 0.0;
}

double selection_mark(const EngineMonitorState& state, int position, module::ElementHeader& element,
                      double axis_value) {
    // At step_index 3 only mark 3 can show, at 0 none. The x and y callbacks both come here and
    // set the same flags, so their order is free.
    apply_switched_rule(element.image_flags, state.step_index == position);
    return axis_value;
}

double lean_find_annunciator(const EngineMonitorState& state, module::ElementHeader& element, double axis_value) {
    apply_switched_rule(element.image_flags, state.peak_reached == 1 && state.lean_find_active == 1);
    return axis_value;
}

double powered_value(module::ElementHeader& element, double value) {
    apply_powered_rule(element.image_flags);
    return value;
}

IndicatorValues indicator_values[engine_count] = {};

void compute_indicator_values(const EngineMonitorState& state, const EngineVars& vars,
                              IndicatorValues& values) noexcept {
    // A cylinder at 1500 gives 1800, against a bar range that ends at 1900.
    for (int k = 0; k < cylinder_count; ++k) values.egt_bar[k] = static_cast<double>(state.cyl_egt[k]) * egt_bar_scale;
    // One product per distinct factor, not per column: 400 gives 396, 400, 404 and 406, and
    // columns with equal factors share one.
    for (int f = 0; f < cht_mark_factor_count; ++f)
        values.cht_mark[f] = static_cast<double>(state.cht_f) * cht_mark_factor[f];
    values.pressure_bar = pressure_bar_value(vars.pressure_var.value);
}

double KW_STDCALL bar_x_cb(module::MovingImageElement* element) {
    return powered_value(element->common, element->x_var.value);
}

}  // namespace kestrawing::engine_monitor
