// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>

#include "module/pixel_geometry.h"

struct ElementHeader;
struct MouseArea;
struct GaugeHeader;

// The step of its life a gauge is in, passed to the gauge callback.
namespace gauge_service {
constexpr int32_t pre_initialize = 4;
constexpr int32_t pre_update = 6;
constexpr int32_t pre_kill = 12;
}  // namespace gauge_service

using GaugeCallback = void(KW_STDCALL*)(GaugeHeader* gauge, int32_t service, uint32_t extra);

#include "module/host_packing_begin.h"

struct GaugeHeader {
    int32_t header_version;
    const char* name;
    ElementHeader** element_list;
    void* legacy_routines[7];  // query, install, initialize, update, generate, draw, kill
    int32_t reserved_40;
    int32_t nominal_width_mm;
    int32_t nominal_height_mm;
    float x_adjust;
    float y_adjust;
    void* reserved_60[2];
    PixelPoint position;
    int32_t reserved_76;
    MouseArea* mouse_areas;
    GaugeCallback gauge_callback;
    void* user_data;
    char* parameters;
    char* usage;
    int32_t reserved_100;
    void* reserved_104;
    PixelPoint size;
    double user_area[10];
    uint32_t flags;
    int32_t reserved_200;
    uint32_t guid[4];
    uint32_t key_id;
    void* serialisation[5];
    PixelPoint original_position;
};

#include "module/host_packing_end.h"

constexpr int32_t gauge_header_version = 800;
constexpr int32_t gauge_nominal_width_mm = 100;

// A header as the module fills it: everything not named here is zero.
constexpr GaugeHeader gauge_header(const char* name, ElementHeader** element_list, MouseArea* mouse_areas,
                                   GaugeCallback callback) {
    GaugeHeader header{};
    header.header_version = gauge_header_version;
    header.name = name;
    header.element_list = element_list;
    header.nominal_width_mm = gauge_nominal_width_mm;
    header.mouse_areas = mouse_areas;
    header.gauge_callback = callback;
    return header;
}

KW_LAYOUT(sizeof(GaugeHeader) == 252);
KW_LAYOUT(offsetof(GaugeHeader, name) == 4);
KW_LAYOUT(offsetof(GaugeHeader, element_list) == 8);
KW_LAYOUT(offsetof(GaugeHeader, legacy_routines) == 12);
KW_LAYOUT(offsetof(GaugeHeader, reserved_40) == 40);
KW_LAYOUT(offsetof(GaugeHeader, nominal_width_mm) == 44);
KW_LAYOUT(offsetof(GaugeHeader, nominal_height_mm) == 48);
KW_LAYOUT(offsetof(GaugeHeader, x_adjust) == 52);
KW_LAYOUT(offsetof(GaugeHeader, reserved_60) == 60);
KW_LAYOUT(offsetof(GaugeHeader, position) == 68);
KW_LAYOUT(offsetof(GaugeHeader, reserved_76) == 76);
KW_LAYOUT(offsetof(GaugeHeader, mouse_areas) == 80);
KW_LAYOUT(offsetof(GaugeHeader, gauge_callback) == 84);
KW_LAYOUT(offsetof(GaugeHeader, user_data) == 88);
KW_LAYOUT(offsetof(GaugeHeader, parameters) == 92);
KW_LAYOUT(offsetof(GaugeHeader, usage) == 96);
KW_LAYOUT(offsetof(GaugeHeader, reserved_100) == 100);
KW_LAYOUT(offsetof(GaugeHeader, size) == 108);
KW_LAYOUT(offsetof(GaugeHeader, user_area) == 116);
KW_LAYOUT(offsetof(GaugeHeader, flags) == 196);
KW_LAYOUT(offsetof(GaugeHeader, reserved_200) == 200);
KW_LAYOUT(offsetof(GaugeHeader, guid) == 204);
KW_LAYOUT(offsetof(GaugeHeader, key_id) == 220);
KW_LAYOUT(offsetof(GaugeHeader, serialisation) == 224);
KW_LAYOUT(offsetof(GaugeHeader, original_position) == 244);
