// SPDX-License-Identifier: MIT
#include "monitor_controls.h"

namespace kestrawing::engine_monitor {

namespace {

// Builds one mouse-area list for each engine monitor out of a small table of tooltips and click
// handlers. The helpers area and click_area each make one record, and mouse_areas_for puts eleven
// of them in order for one table row. Both lists use the same button boxes, so the monitors differ
// just in their tooltip names and handlers.
constexpr module::PixelBox whole_gauge = {0, 0, 0, 0};
// The two buttons where the face picture draws them, as the shipped file has them.
constexpr module::PixelBox step_button_box = {61, 347, 48, 47};
constexpr module::PixelBox lean_find_button_box = {292, 354, 43, 38};

struct MonitorControlBinding {
    const char* step_tooltip;
    const char* lean_find_tooltip;
    module::MouseHandler step_click;
    module::MouseHandler lean_find_click;
};

// The initialiser of monitor_mouse_areas indexes these rows with engine_1 and engine_2, so their
// order must follow those constants.
constexpr MonitorControlBinding control_bindings[engine_count] = {
    {"eng1_step", "eng1_leanfind", step_button_click<engine_1>, lean_find_button_click<engine_1>},
    {"eng2_step", "eng2_leanfind", step_button_click<engine_2>, lean_find_button_click<engine_2>},
};

constexpr module::MouseArea area(int32_t kind, module::PixelBox box = whole_gauge,
                                 module::MouseAreaTarget target = {}) {
    return {kind, box, module::cursor_none, 0, 0, 0, target, 0};
}

constexpr module::MouseArea click_area(module::PixelBox box, module::MouseHandler handler) {
    return {
        module::mouse_area_kind::child, box, module::cursor_hand, 0, module::mouse_left_single_click, 0, handler, 0};
}

// Tooltips hang under parents of their own; the click areas sit directly in the outer area.
constexpr MonitorMouseAreas mouse_areas_for(const MonitorControlBinding& binding) {
    using namespace module::mouse_area_kind;
    // Order carries the nesting: each parent stays open until its end_of_parent, and end_of_list
    // must come last. A missing end_of_parent would put the click areas inside a tooltip's parent.
    // Each button's box appears twice, once for its tooltip parent and once for its click area.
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

}  // namespace kestrawing::engine_monitor
