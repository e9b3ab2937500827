// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>

#include "module/gauge_header.h"
#include "module/module_var.h"

namespace element_kind {
constexpr int32_t static_image = 0;
constexpr int32_t needle = 1;
constexpr int32_t string = 2;
constexpr int32_t slider = 3;
constexpr int32_t icon = 4;
constexpr int32_t moving_image = 5;
constexpr int32_t sprite = 6;
}  // namespace element_kind

constexpr int32_t no_bitmap = -1;

// image_flags bits. Callbacks change only image_bright and image_hidden; the others are the
// host's drawing options, passed through as declared.
constexpr uint32_t image_use_transparency = 0x1;
constexpr uint32_t image_use_erase = 0x2;
constexpr uint32_t image_bright = 0x4;
constexpr uint32_t image_bilinear_colour = 0x80;
constexpr uint32_t image_hidden = 0x40000000;

#include "module/host_packing_begin.h"

// The part every element record starts with.
struct ElementHeader {
    int32_t kind;
    int32_t bitmap_id;
    PixelPoint position;
    PixelPoint previous_position;
    PixelPoint offset;
    GaugeHeader* gauge;
    ElementHeader* previous_element;
    ElementHeader** next_elements;  // null-terminated, or null
    void* failure_records;
    uint32_t image_flags;
    uint32_t special_flags;
    uint32_t reserved_56;
};

struct StaticImageElement {
    ElementHeader common;
    void* host_runtime[9];
};

struct StringElement;
struct SliderElement;
struct MovingImageElement;
using StringCallback = double(KW_STDCALL*)(StringElement* element);
using SliderCallback = double(KW_STDCALL*)(SliderElement* element);
using MovingImageCallback = double(KW_STDCALL*)(MovingImageElement* element);

struct StringElement {
    ElementHeader common;
    ModuleVar source_vars[3];
    double saved_values[3];
    void* source_var_callbacks[3];
    void* source_function;
    char* text;  // the host's buffer: char_count characters plus the NUL
    char* previous_text;
    PixelPoint box_size;
    void* host_images[2];
    uint32_t text_colour;  // red in the lowest byte
    uint32_t background_colour;
    uint32_t highlight_colour;
    void* host_drawing_handles[7];
    char font_face[32];
    int32_t font_weight;
    uint8_t char_set;
    uint32_t format_flags;
    uint16_t char_count;
    uint16_t char_width;
    int16_t selection_start;
    int16_t selection_end;
    void* highlight_list;
    void* host_reserved_304;
    int32_t font_size;
    StringCallback string_callback;
    int32_t use_user_colour;
    uint32_t user_colour;
};

struct SliderElement {
    ElementHeader common;
    ModuleVar x_var;
    void* x_var_callback;
    double x_scale;
    void* x_lag;
    ModuleVar y_var;
    void* y_var_callback;
    double y_scale;
    void* y_lag;
    void* host_image_fields[5];
    SliderCallback x_callback;
    SliderCallback y_callback;
    double previous_x;
    double previous_y;
};

struct MovingImageElement {
    ElementHeader common;
    ModuleVar x_var;
    void* x_var_callback;
    double x_min;
    double x_max;
    void* x_lag;
    ModuleVar y_var;
    void* y_var_callback;
    double y_min;
    double y_max;
    void* y_lag;
    double scale_x;
    double scale_y;
    double offset_x;
    double offset_y;
    PixelPoint saved_position;
    void* host_image_and_mask[10];
    MovingImageCallback x_callback;
    MovingImageCallback y_callback;
    double previous_x;
    double previous_y;
};

#include "module/host_packing_end.h"

KW_LAYOUT(sizeof(ElementHeader) == 60);
KW_LAYOUT(offsetof(ElementHeader, bitmap_id) == 4);
KW_LAYOUT(offsetof(ElementHeader, position) == 8);
KW_LAYOUT(offsetof(ElementHeader, previous_position) == 16);
KW_LAYOUT(offsetof(ElementHeader, offset) == 24);
KW_LAYOUT(offsetof(ElementHeader, gauge) == 32);
KW_LAYOUT(offsetof(ElementHeader, previous_element) == 36);
KW_LAYOUT(offsetof(ElementHeader, next_elements) == 40);
KW_LAYOUT(offsetof(ElementHeader, failure_records) == 44);
KW_LAYOUT(offsetof(ElementHeader, image_flags) == 48);
KW_LAYOUT(offsetof(ElementHeader, special_flags) == 52);
KW_LAYOUT(offsetof(ElementHeader, reserved_56) == 56);

KW_LAYOUT(sizeof(StaticImageElement) == 96);

KW_LAYOUT(sizeof(StringElement) == 324);
KW_LAYOUT(offsetof(StringElement, source_vars) == 60);
KW_LAYOUT(offsetof(StringElement, saved_values) == 144);
KW_LAYOUT(offsetof(StringElement, source_var_callbacks) == 168);
KW_LAYOUT(offsetof(StringElement, source_function) == 180);
KW_LAYOUT(offsetof(StringElement, text) == 184);
KW_LAYOUT(offsetof(StringElement, previous_text) == 188);
KW_LAYOUT(offsetof(StringElement, box_size) == 192);
KW_LAYOUT(offsetof(StringElement, host_images) == 200);
KW_LAYOUT(offsetof(StringElement, text_colour) == 208);
KW_LAYOUT(offsetof(StringElement, background_colour) == 212);
KW_LAYOUT(offsetof(StringElement, highlight_colour) == 216);
KW_LAYOUT(offsetof(StringElement, host_drawing_handles) == 220);
KW_LAYOUT(offsetof(StringElement, font_face) == 248);
KW_LAYOUT(offsetof(StringElement, font_weight) == 280);
KW_LAYOUT(offsetof(StringElement, char_set) == 284);
KW_LAYOUT(offsetof(StringElement, format_flags) == 288);
KW_LAYOUT(offsetof(StringElement, char_count) == 292);
KW_LAYOUT(offsetof(StringElement, char_width) == 294);
KW_LAYOUT(offsetof(StringElement, selection_start) == 296);
KW_LAYOUT(offsetof(StringElement, selection_end) == 298);
KW_LAYOUT(offsetof(StringElement, highlight_list) == 300);
KW_LAYOUT(offsetof(StringElement, host_reserved_304) == 304);
KW_LAYOUT(offsetof(StringElement, font_size) == 308);
KW_LAYOUT(offsetof(StringElement, string_callback) == 312);
KW_LAYOUT(offsetof(StringElement, use_user_colour) == 316);
KW_LAYOUT(offsetof(StringElement, user_colour) == 320);

KW_LAYOUT(sizeof(SliderElement) == 192);
KW_LAYOUT(offsetof(SliderElement, x_var) == 60);
KW_LAYOUT(offsetof(SliderElement, x_var_callback) == 88);
KW_LAYOUT(offsetof(SliderElement, x_scale) == 92);
KW_LAYOUT(offsetof(SliderElement, x_lag) == 100);
KW_LAYOUT(offsetof(SliderElement, y_var) == 104);
KW_LAYOUT(offsetof(SliderElement, y_var_callback) == 132);
KW_LAYOUT(offsetof(SliderElement, y_scale) == 136);
KW_LAYOUT(offsetof(SliderElement, y_lag) == 144);
KW_LAYOUT(offsetof(SliderElement, host_image_fields) == 148);
KW_LAYOUT(offsetof(SliderElement, x_callback) == 168);
KW_LAYOUT(offsetof(SliderElement, y_callback) == 172);
KW_LAYOUT(offsetof(SliderElement, previous_x) == 176);
KW_LAYOUT(offsetof(SliderElement, previous_y) == 184);

KW_LAYOUT(sizeof(MovingImageElement) == 268);
KW_LAYOUT(offsetof(MovingImageElement, x_var) == 60);
KW_LAYOUT(offsetof(MovingImageElement, x_var_callback) == 88);
KW_LAYOUT(offsetof(MovingImageElement, x_min) == 92);
KW_LAYOUT(offsetof(MovingImageElement, x_max) == 100);
KW_LAYOUT(offsetof(MovingImageElement, x_lag) == 108);
KW_LAYOUT(offsetof(MovingImageElement, y_var) == 112);
KW_LAYOUT(offsetof(MovingImageElement, y_var_callback) == 140);
KW_LAYOUT(offsetof(MovingImageElement, y_min) == 144);
KW_LAYOUT(offsetof(MovingImageElement, y_max) == 152);
KW_LAYOUT(offsetof(MovingImageElement, y_lag) == 160);
KW_LAYOUT(offsetof(MovingImageElement, scale_x) == 164);
KW_LAYOUT(offsetof(MovingImageElement, offset_y) == 188);
KW_LAYOUT(offsetof(MovingImageElement, saved_position) == 196);
KW_LAYOUT(offsetof(MovingImageElement, host_image_and_mask) == 204);
KW_LAYOUT(offsetof(MovingImageElement, x_callback) == 244);
KW_LAYOUT(offsetof(MovingImageElement, y_callback) == 248);
KW_LAYOUT(offsetof(MovingImageElement, previous_x) == 252);
KW_LAYOUT(offsetof(MovingImageElement, previous_y) == 260);
