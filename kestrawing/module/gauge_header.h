// SPDX-License-Identifier: MIT
#pragma once
#include "pixel_geometry.h"

namespace kestrawing::module {

// Lays out the gauge record that the module and the host share byte for byte, and builds one from
// the few values the module supplies. A header ties a gauge together: its element list, its mouse
// areas and the callback that receives the service numbers below. The size and offset lines at the
// end give each field's place in the 32-bit and x64 layouts, so a field cannot be added, moved or
// resized without breaking them.
struct ElementHeader;
struct MouseArea;
struct GaugeHeader;

// The step of its life a gauge is in, passed to the gauge callback.
namespace gauge_service {
constexpr int32_t pre_initialize = 4;
constexpr int32_t pre_update = 6;
constexpr int32_t pre_kill = 12;
}  // namespace gauge_service

// The third argument is pointer-sized: 32-bit on the 32-bit host, 64-bit on x64.
using GaugeCallback = void(KW_STDCALL*)(GaugeHeader* gauge, int32_t service, uintptr_t extra);

#include "host_packing_begin.h"

struct GaugeHeader {
    int32_t header_version;
    const char* name;
    // The sound gauge's list ends with a null entry, since no count is stored here.
    ElementHeader** element_list;
    // Null in a header built by gauge_header(), which sets gauge_callback instead.
    void* legacy_routines[7];  // query, install, initialize, update, generate, draw, kill
    void* reserved_40;
    int32_t nominal_width_mm;
    int32_t nominal_height_mm;
    float x_adjust;
    float y_adjust;
    void* reserved_60[2];
    PixelPoint position;
    void* reserved_76;
    MouseArea* mouse_areas;
    GaugeCallback gauge_callback;
    void* user_data;
    char* parameters;
    char* usage;
    int32_t reserved_100;
    void* reserved_104;
    PixelPoint size;
    // In the 32-bit layout this starts at 116, not a multiple of 8; the 4-byte packing permits
    // that where doubles would otherwise align to 8.
    double user_area[10];
    uint32_t flags;
    void* reserved_200;
    uint32_t guid[4];
    uint32_t key_id;
    void* serialisation[5];
    PixelPoint original_position;
};

#include "host_packing_end.h"

constexpr int32_t gauge_header_version = 800;
constexpr int32_t gauge_nominal_width_mm = 100;

// A header as the module fills it: everything not named here is zero.
constexpr GaugeHeader gauge_header(const char* name, ElementHeader** element_list, MouseArea* mouse_areas,
                                   GaugeCallback callback) {
    GaugeHeader header{};
    header.header_version = gauge_header_version;
    // Pointers are stored, not copies, so the text and both arrays must outlive the header.
    header.name = name;
    header.element_list = element_list;
    header.nominal_width_mm = gauge_nominal_width_mm;
    header.mouse_areas = mouse_areas;
    header.gauge_callback = callback;
    return header;
}

// The first number is for 32-bit, the second for x64. They differ by 100 because the record holds
// 25 pointers, each 4 bytes wider on x64.
KW_SIZE(GaugeHeader, 252, 352);
KW_OFFSET(GaugeHeader, name, 4, 4);
KW_OFFSET(GaugeHeader, element_list, 8, 12);
KW_OFFSET(GaugeHeader, legacy_routines, 12, 20);
KW_OFFSET(GaugeHeader, reserved_40, 40, 76);
KW_OFFSET(GaugeHeader, nominal_width_mm, 44, 84);
KW_OFFSET(GaugeHeader, nominal_height_mm, 48, 88);
KW_OFFSET(GaugeHeader, x_adjust, 52, 92);
KW_OFFSET(GaugeHeader, y_adjust, 56, 96);
KW_OFFSET(GaugeHeader, reserved_60, 60, 100);
KW_OFFSET(GaugeHeader, position, 68, 116);
KW_OFFSET(GaugeHeader, reserved_76, 76, 124);
KW_OFFSET(GaugeHeader, mouse_areas, 80, 132);
KW_OFFSET(GaugeHeader, gauge_callback, 84, 140);
KW_OFFSET(GaugeHeader, user_data, 88, 148);
KW_OFFSET(GaugeHeader, parameters, 92, 156);
KW_OFFSET(GaugeHeader, usage, 96, 164);
KW_OFFSET(GaugeHeader, reserved_100, 100, 172);
KW_OFFSET(GaugeHeader, reserved_104, 104, 176);
KW_OFFSET(GaugeHeader, size, 108, 184);
KW_OFFSET(GaugeHeader, user_area, 116, 192);
KW_OFFSET(GaugeHeader, flags, 196, 272);
KW_OFFSET(GaugeHeader, reserved_200, 200, 276);
KW_OFFSET(GaugeHeader, guid, 204, 284);
KW_OFFSET(GaugeHeader, key_id, 220, 300);
KW_OFFSET(GaugeHeader, serialisation, 224, 304);
KW_OFFSET(GaugeHeader, original_position, 244, 344);

}  // namespace kestrawing::module
