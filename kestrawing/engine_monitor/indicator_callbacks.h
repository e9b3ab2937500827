// SPDX-License-Identifier: MIT
#pragma once
#include "element_records.h"
#include "engine_monitor_state.h"

namespace kestrawing::engine_monitor {

// The indicators' calibration, which the shipped file fixes and panels rely on; not to be tuned.
// They are not the update's cylinder factors.
constexpr double egt_bar_scale = 1.2;
constexpr double pressure_bar_divisor = 144;
// One cht_mark callback per distinct factor; cht_mark_factor_by_column picks them per column.
constexpr int cht_mark_factor_count = 4;
constexpr double cht_mark_factor[cht_mark_factor_count] = {0.99, 1.0, 1.01, 1.015};
constexpr int cht_mark_factor_by_column[cylinder_count] = {0, 1, 1, 2, 3, 2};
// Ours to choose, at least 4: the host gives the readouts' texts a buffer of this many characters
// and the NUL. 8 is room for every text a running engine gives, and more; longer texts are cut.
constexpr uint16_t readout_char_count = 8;

// The behaviour, once; the templates below bind it to an engine for the element records.
double egt_readout(const EngineMonitorState& state, module::StringElement& element);
double cht_readout(const EngineMonitorState& state, module::StringElement& element);
double selection_mark(const EngineMonitorState& state, int position, module::ElementHeader& element, double axis_value);
double lean_find_annunciator(const EngineMonitorState& state, module::ElementHeader& element, double axis_value);
double powered_value(module::ElementHeader& element, double value);
// The pressure bar's value, the pressure divided by pressure_bar_divisor in double arithmetic.
inline double pressure_bar_value(double pressure) {
#if defined(__i386__) && !defined(__SSE2_MATH__)
    // At 53 bits the x87 unit rounds a quotient below double's normal range twice: to 53 bits in
    // its register, then to the double's last bit as it is stored, which can land a halfway
    // point. Scaled by 2^-15360, the distance between the two formats' smallest normal numbers,
    // the quotient falls in the register format's own subnormal range, where it is rounded once,
    // at that same bit; both scalings are exact.
    const long double scaled = static_cast<long double>(pressure) * 0x1p-15360L;
    return static_cast<double>(scaled / pressure_bar_divisor * 0x1p15360L);
#else
    return pressure / pressure_bar_divisor;
#endif
}

// What the bars, marks and pressure bar show, as the update computes it from the state it has just
// written: on 32-bit x86 it computes in the x87 unit, at the precision it sets once, so the
// callbacks only hand these back rather than each setting the precision for one product, which
// would cost more than the product. Zero at load, as the state is.
struct IndicatorValues {
    double egt_bar[cylinder_count];  // cyl_egt times egt_bar_scale
    double cht_mark[cht_mark_factor_count];
    double pressure_bar;
};
extern IndicatorValues indicator_values[engine_count];

// Computes an engine's indicator values from its state and its pressure_var. Out of line: GCC 12
// for x64, given it inline after the update, took the cylinders' products before they were
// rounded to float (its vectorizer kept them in registers) and multiplied those by the scale.
void compute_indicator_values(const EngineMonitorState& state, const EngineVars& vars,
                              IndicatorValues& values) noexcept;

template <int engine>
double KW_STDCALL egt_readout_cb(module::StringElement* element) {
    return egt_readout(engine_states[engine], *element);
}

template <int engine>
double KW_STDCALL cht_readout_cb(module::StringElement* element) {
    return cht_readout(engine_states[engine], *element);
}

template <int engine, int position>
double KW_STDCALL selection_mark_x_cb(module::SliderElement* element) {
    return selection_mark(engine_states[engine], position, element->common, element->x_var.value);
}

template <int engine, int position>
double KW_STDCALL selection_mark_y_cb(module::SliderElement* element) {
    return selection_mark(engine_states[engine], position, element->common, element->y_var.value);
}

template <int engine, int cylinder>
double KW_STDCALL egt_bar_cb(module::MovingImageElement* element) {
    return powered_value(element->common, indicator_values[engine].egt_bar[cylinder - 1]);
}

template <int engine>
double KW_STDCALL pressure_bar_cb(module::MovingImageElement* element) {
    return powered_value(element->common, indicator_values[engine].pressure_bar);
}

template <int engine, int factor>
double KW_STDCALL cht_mark_cb(module::MovingImageElement* element) {
    return powered_value(element->common, indicator_values[engine].cht_mark[factor]);
}

// Reads no engine state, so one function serves the moving elements of both monitors.
double KW_STDCALL bar_x_cb(module::MovingImageElement* element);

template <int engine>
double KW_STDCALL lean_find_annunciator_x_cb(module::SliderElement* element) {
    return lean_find_annunciator(engine_states[engine], element->common, element->x_var.value);
}

template <int engine>
double KW_STDCALL lean_find_annunciator_y_cb(module::SliderElement* element) {
    return lean_find_annunciator(engine_states[engine], element->common, element->y_var.value);
}

}  // namespace kestrawing::engine_monitor
