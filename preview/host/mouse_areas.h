// SPDX-License-Identifier: MIT
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "mouse_area.h"

namespace kestrawing::host {

// A gauge's mouse-area list read the way the panel host reads it: parent areas nest until their
// end-of-parent record, a tooltip belongs to the parent it stands in, a child area is a click
// target. An area of width and height 0 covers its enclosing area (the whole gauge at the top).
// Boxes are in pixels of the gauge's background, from its top-left corner.
struct ResolvedMouseArea {
    const module::MouseArea* record = nullptr;
    module::PixelBox box{};
    int depth = 0;                  // 0 for an area directly in the gauge
    const char* tooltip = nullptr;  // parents only
};

std::vector<ResolvedMouseArea> resolve_mouse_areas(const module::MouseArea* list, module::PixelBox gauge_box);

// The handler of the first child area under the point that listens to these mouse flags.
const module::MouseArea* click_target(const std::vector<ResolvedMouseArea>& areas, module::PixelPoint point,
                                      uint32_t mouse_flags);

// The cursor code of the first child area under the point that asks for one, else cursor_none.
int32_t cursor_at(const std::vector<ResolvedMouseArea>& areas, module::PixelPoint point);

// The tooltip of the innermost parent area under the point that has one.
std::optional<std::string> tooltip_at(const std::vector<ResolvedMouseArea>& areas, module::PixelPoint point);

}  // namespace kestrawing::host
