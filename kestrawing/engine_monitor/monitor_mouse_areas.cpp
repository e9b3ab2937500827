// SPDX-License-Identifier: MIT
#include "engine_monitor/monitor_controls.h"

namespace {

constexpr PixelBox whole_gauge = {0, 0, 0, 0};
constexpr PixelBox step_button_box = {61, 347, 48, 47};
constexpr PixelBox lean_find_button_box = {292, 354, 43, 38};

struct MonitorControlBinding {
    const char* step_tooltip;
    const char* lean_find_tooltip;
    MouseHandler step_click;
    MouseHandler lean_find_click;
};

constexpr MonitorControlBinding control_bindings[engine_count] = {
    {"eng1_step", "eng1_leanfind", step_button_click<engine_1>, lean_find_button_click<engine_1>},
    {"eng2_step", "eng2_leanfind", step_button_click<engine_2>, lean_find_button_click<engine_2>},
};

constexpr MouseArea area(int32_t kind, PixelBox box = whole_gauge, MouseAreaTarget target = {}) {
    return {kind, box, cursor_none, 0, 0, 0, target, 0};
}

constexpr MouseArea click_area(PixelBox box, MouseHandler handler) {
    return {mouse_area_kind::child, box, cursor_hand, 0, mouse_left_single_click, 0, handler, 0};
}

// Tooltips hang under parents of their own; the click areas sit directly in the outer area.
constexpr MonitorMouseAreas mouse_areas_for(const MonitorControlBinding& binding) {
    using namespace mouse_area_kind;
    return {{
        area(parent),
        area(parent, step_button_box),
        area(tooltip_text, whole_gauge, binding.step_tooltip),
        area(end_of_parent),
        area(parent, lean_find_button_box),
        area(tooltip_text, whole_gauge, binding.lean_find_tooltip),
        area(end_of_parent),
        click_area(step_button_box, binding.step_click),
        click_area(lean_find_button_box, binding.lean_find_click),
        area(end_of_parent),
        area(end_of_list),
    }};
}

}  // namespace

MonitorMouseAreas monitor_mouse_areas[engine_count] = {
    mouse_areas_for(control_bindings[engine_1]),
    mouse_areas_for(control_bindings[engine_2]),
};
