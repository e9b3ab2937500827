// SPDX-License-Identifier: MIT
#pragma once
#include "pixel_geometry.h"

namespace kestrawing::module {

namespace mouse_area_kind {
// Defines the mouse area records that a gauge header's mouse_areas points to. A record's kind
// tells whether its target holds a handler or a text; nothing else in the record marks which one
// is in use.
constexpr int32_t end_of_list = 0;
constexpr int32_t parent = 1;
constexpr int32_t child = 2;
constexpr int32_t end_of_parent = 3;
constexpr int32_t tooltip_text = 4;
}  // namespace mouse_area_kind

constexpr int32_t cursor_none = -1;
constexpr int32_t cursor_hand = 5;
constexpr uint32_t mouse_left_single_click = 0x20000000;

using MouseHandler = int32_t(KW_STDCALL*)(PixelPoint* point, uint32_t mouse_flags);

// A child area carries its handler; a tooltip record carries its text in the same slot.
union MouseAreaTarget {
    MouseHandler handler;
    const char* text;
    // An empty initialiser gives a null handler. A bare nullptr would not compile, as it fits both
    // constructors below equally well.
    constexpr MouseAreaTarget() : handler(nullptr) {}
    constexpr MouseAreaTarget(MouseHandler h) : handler(h) {}
    constexpr MouseAreaTarget(const char* t) : text(t) {}
};

#include "host_packing_begin.h"

struct MouseArea {
    int32_t kind;
    PixelBox box;
    int32_t cursor;
    int32_t help_id;
    uint32_t event_mask;
    int32_t event_id;
    MouseAreaTarget target;
    uintptr_t extra;
};

#include "host_packing_end.h"

// Only target and extra are pointer-sized, so x64 adds 2 * 4 = 8 bytes, and every offset up to
// target is the same in both layouts.
KW_SIZE(MouseArea, 44, 52);
KW_OFFSET(MouseArea, box, 4, 4);
KW_OFFSET(MouseArea, cursor, 20, 20);
KW_OFFSET(MouseArea, help_id, 24, 24);
KW_OFFSET(MouseArea, event_mask, 28, 28);
KW_OFFSET(MouseArea, event_id, 32, 32);
KW_OFFSET(MouseArea, target, 36, 36);
KW_OFFSET(MouseArea, extra, 40, 44);

}  // namespace kestrawing::module
