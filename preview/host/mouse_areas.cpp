// SPDX-License-Identifier: MIT
#include "mouse_areas.h"

namespace kestrawing::host {

namespace {

// Turns a gauge's flat list of mouse-area records into areas with final boxes and nesting depths,
// then answers hit tests on them. resolve_mouse_areas runs first; the queries for click, cursor
// and tooltip scan its result in list order. The resolved areas point into the record list, which
// must outlive them. A box includes its left and top edges but not its right and bottom ones, so
// of two boxes side by side only one holds a point on the shared edge.
bool contains(const module::PixelBox& box, module::PixelPoint point) {
    return point.x >= box.x && point.x < box.x + box.width && point.y >= box.y && point.y < box.y + box.height;
}

// Both sizes must be 0 to inherit: a box of width 0 and height 20 stays as declared and contains
// no point.
module::PixelBox effective_box(const module::PixelBox& declared, const module::PixelBox& enclosing) {
    return declared.width == 0 && declared.height == 0 ? enclosing : declared;
}

}  // namespace

std::vector<ResolvedMouseArea> resolve_mouse_areas(const module::MouseArea* list, module::PixelBox gauge_box) {
    std::vector<ResolvedMouseArea> areas;
    std::vector<size_t> open_parents;
    auto enclosing = [&] { return open_parents.empty() ? gauge_box : areas[open_parents.back()].box; };
    for (const module::MouseArea* record = list; record && record->kind != module::mouse_area_kind::end_of_list;
         ++record) {
        switch (record->kind) {
            case module::mouse_area_kind::parent:
            case module::mouse_area_kind::child:
                // The depth is read before the record itself opens, so a top-level parent gets 0
                // and a child inside it 1.
                areas.push_back(
                    {record, effective_box(record->box, enclosing()), static_cast<int>(open_parents.size()), nullptr});
                // Kept as an index, since a later push_back may move the areas.
                if (record->kind == module::mouse_area_kind::parent) open_parents.push_back(areas.size() - 1);
                break;
            case module::mouse_area_kind::tooltip_text:
                if (!open_parents.empty()) areas[open_parents.back()].tooltip = record->target.text;
                break;
            case module::mouse_area_kind::end_of_parent:
                if (!open_parents.empty()) open_parents.pop_back();
                break;
            default: break;
        }
    }
    return areas;
}

const module::MouseArea* click_target(const std::vector<ResolvedMouseArea>& areas, module::PixelPoint point,
                                      uint32_t mouse_flags) {
    for (const auto& area : areas) {
        const module::MouseArea& record = *area.record;
        if (record.kind == module::mouse_area_kind::child && (record.event_mask & mouse_flags) &&
            record.target.handler && contains(area.box, point))
            return &record;
    }
    return nullptr;
}

int32_t cursor_at(const std::vector<ResolvedMouseArea>& areas, module::PixelPoint point) {
    for (const auto& area : areas)
        if (area.record->kind == module::mouse_area_kind::child && area.record->cursor != module::cursor_none &&
            contains(area.box, point))
            return area.record->cursor;
    return module::cursor_none;
}

std::optional<std::string> tooltip_at(const std::vector<ResolvedMouseArea>& areas, module::PixelPoint point) {
    const ResolvedMouseArea* best = nullptr;
    for (const auto& area : areas) {
        // At equal depth the later area wins, as >= lets it replace the earlier one.
        if (area.record->kind == module::mouse_area_kind::parent && area.tooltip && contains(area.box, point) &&
            (!best || area.depth >= best->depth))
            best = &area;
    }
    if (!best) return std::nullopt;
    return std::string(best->tooltip);
}

}  // namespace kestrawing::host
