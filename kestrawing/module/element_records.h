// SPDX-License-Identifier: MIT
#pragma once
#include "gauge_header.h"
#include "module_var.h"

namespace kestrawing::module {

namespace element_kind {
// Lays out the element records that the module and the host share, so each byte position matters.
// Every record begins with an ElementHeader, whose kind tells which record it is and whose
// pointers link the elements into a tree. The moving and text elements add variables, ranges or
// scales, and callbacks that take the element itself and return a double. The checks at the end
// fix each layout for 32-bit and 64-bit pointers, so a moved or resized field stops the build.
constexpr int32_t static_image = 0;
constexpr int32_t needle = 1;
constexpr int32_t string = 2;
constexpr int32_t slider = 3;
constexpr int32_t icon = 4;
constexpr int32_t moving_image = 5;
constexpr int32_t sprite = 6;
}  // namespace element_kind

// Must be passed explicitly for an element without a picture, because a zeroed bitmap_id reads as
// 0, a different value.
constexpr int32_t no_bitmap = -1;

// image_flags bits. Callbacks change only image_bright and image_hidden; the others are the
// host's drawing options, passed through as declared.
constexpr uint32_t image_use_transparency = 0x1;
constexpr uint32_t image_use_erase = 0x2;
// Neither this bit nor image_hidden is part of declared_image_flags, which comes to 0x1 + 0x2 +
// 0x80 = 0x83, so element_header sets neither.
constexpr uint32_t image_bright = 0x4;
constexpr uint32_t image_bilinear_colour = 0x80;
constexpr uint32_t image_hidden = 0x40000000;
// The drawing options every element of the module declares, as the shipped file does.
constexpr uint32_t declared_image_flags = image_use_transparency | image_use_erase | image_bilinear_colour;

// A colour word of a string element: red in the lowest byte, then green, then blue.
constexpr uint32_t colour_word(uint8_t red, uint8_t green, uint8_t blue) {
    // Each channel is widened before its shift, and the top byte stays zero. For example, red 255,
    // green 128, blue 0 gives 0xFF + 0x8000 = 0x80FF.
    return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16;
}

#include "host_packing_begin.h"

// The part every element record starts with.
struct ElementHeader {
    // Takes one of the element_kind values and has to match the record that this header begins.
    int32_t kind;
    int32_t bitmap_id;
    PixelPoint position;
    PixelPoint previous_position;
    PixelPoint offset;
    GaugeHeader* gauge;
    ElementHeader* previous_element;
    // Points to an array of header pointers. A larger record can be listed through the address of
    // its common field, which is its first member and so shares its address.
    ElementHeader** next_elements;  // null-terminated, or null
    void* failure_records;
    uint32_t image_flags;
    uint32_t special_flags;
    uint32_t reserved_56;
};

struct StaticImageElement {
    ElementHeader common;
    // Nine pointers account for the whole size difference from the bare header: 60 + 36 = 96 bytes
    // in 32-bit, 76 + 72 = 148 in x64.
    void* host_runtime[9];
};

// Declared ahead because the callback types take pointers to these records, and the records in
// turn hold those callback types.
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
    // One byte at 284 in the 32-bit layout, then three bytes of padding, because format_flags
    // aligns to 4 and lands at 288.
    uint8_t char_set;
    uint32_t format_flags;
    // Leaves out the NUL, so the buffer needs char_count + 1 characters. write_readout_text counts
    // its char_count the same way.
    uint16_t char_count;
    uint16_t char_width;
    int16_t selection_start;
    int16_t selection_end;
    void* highlight_list;
    uint32_t host_reserved_304;
    int32_t font_size;
    StringCallback string_callback;
    int32_t use_user_colour;
    uint32_t user_colour;
};

// Each axis has its variable, callback slot, scale and lag in the same order, but the typed
// callbacks for both axes sit together after the host's image fields.
struct SliderElement {
    ElementHeader common;
    ModuleVar x_var;
    void* x_var_callback;
    // Relies on the 4-byte packing: in x64 it starts at 116, where natural alignment of a double
    // would push it to 120.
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

// Unlike a slider's single scale per axis, each axis here has a minimum and a maximum. The scale
// and offset pairs for both axes follow after y_lag.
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

#include "host_packing_end.h"

// An element's common part as the module fills it: everything not named here is zero. The gauge
// may be left for later: the monitors' trees name theirs once placed.
constexpr ElementHeader element_header(int32_t kind, int32_t bitmap, PixelPoint position,
                                       GaugeHeader* gauge = nullptr) {
    // Value initialisation zeroes every field first, so the tree links start null and the element
    // stands alone until a caller connects it.
    ElementHeader header{};
    header.kind = kind;
    header.bitmap_id = bitmap;
    header.position = position;
    header.gauge = gauge;
    header.image_flags = declared_image_flags;
    return header;
}

// Two integers and three points fill 32 bytes, four pointers add 16 or 32, and three flag words
// add 12, giving 60 or 76.
KW_SIZE(ElementHeader, 60, 76);
KW_OFFSET(ElementHeader, bitmap_id, 4, 4);
KW_OFFSET(ElementHeader, position, 8, 8);
KW_OFFSET(ElementHeader, previous_position, 16, 16);
KW_OFFSET(ElementHeader, offset, 24, 24);
// The same offset in both layouts, since no pointer comes before it. Fields after it move apart as
// pointers widen from 4 to 8 bytes.
KW_OFFSET(ElementHeader, gauge, 32, 32);
KW_OFFSET(ElementHeader, previous_element, 36, 40);
KW_OFFSET(ElementHeader, next_elements, 40, 48);
KW_OFFSET(ElementHeader, failure_records, 44, 56);
KW_OFFSET(ElementHeader, image_flags, 48, 64);
KW_OFFSET(ElementHeader, special_flags, 52, 68);
KW_OFFSET(ElementHeader, reserved_56, 56, 72);

KW_SIZE(StaticImageElement, 96, 148);
KW_OFFSET(StaticImageElement, host_runtime, 60, 76);

KW_SIZE(StringElement, 324, 420);
KW_OFFSET(StringElement, source_vars, 60, 76);
// Follows three ModuleVar records: 60 + 3 * 28 = 144 in 32-bit and 76 + 3 * 32 = 172 in x64. A
// change to ModuleVar therefore shifts everything from here on.
KW_OFFSET(StringElement, saved_values, 144, 172);
KW_OFFSET(StringElement, source_var_callbacks, 168, 196);
KW_OFFSET(StringElement, source_function, 180, 220);
KW_OFFSET(StringElement, text, 184, 228);
KW_OFFSET(StringElement, previous_text, 188, 236);
KW_OFFSET(StringElement, box_size, 192, 244);
KW_OFFSET(StringElement, host_images, 200, 252);
KW_OFFSET(StringElement, text_colour, 208, 268);
KW_OFFSET(StringElement, background_colour, 212, 272);
KW_OFFSET(StringElement, highlight_colour, 216, 276);
KW_OFFSET(StringElement, host_drawing_handles, 220, 280);
KW_OFFSET(StringElement, font_face, 248, 336);
KW_OFFSET(StringElement, font_weight, 280, 368);
KW_OFFSET(StringElement, char_set, 284, 372);
KW_OFFSET(StringElement, format_flags, 288, 376);
KW_OFFSET(StringElement, char_count, 292, 380);
KW_OFFSET(StringElement, char_width, 294, 382);
KW_OFFSET(StringElement, selection_start, 296, 384);
KW_OFFSET(StringElement, selection_end, 298, 386);
KW_OFFSET(StringElement, highlight_list, 300, 388);
KW_OFFSET(StringElement, host_reserved_304, 304, 396);
KW_OFFSET(StringElement, font_size, 308, 400);
KW_OFFSET(StringElement, string_callback, 312, 404);
KW_OFFSET(StringElement, use_user_colour, 316, 412);
KW_OFFSET(StringElement, user_colour, 320, 416);

KW_SIZE(SliderElement, 192, 260);
KW_OFFSET(SliderElement, x_var, 60, 76);
KW_OFFSET(SliderElement, x_var_callback, 88, 108);
KW_OFFSET(SliderElement, x_scale, 92, 116);
KW_OFFSET(SliderElement, x_lag, 100, 124);
KW_OFFSET(SliderElement, y_var, 104, 132);
KW_OFFSET(SliderElement, y_var_callback, 132, 164);
KW_OFFSET(SliderElement, y_scale, 136, 172);
KW_OFFSET(SliderElement, y_lag, 144, 180);
KW_OFFSET(SliderElement, host_image_fields, 148, 188);
// The five host pointers before it take 20 or 40 bytes: 148 + 20 = 168, and 188 + 40 = 228.
KW_OFFSET(SliderElement, x_callback, 168, 228);
KW_OFFSET(SliderElement, y_callback, 172, 236);
KW_OFFSET(SliderElement, previous_x, 176, 244);
KW_OFFSET(SliderElement, previous_y, 184, 252);

// Neither total is a multiple of 8, as a record with naturally aligned doubles would need in x64,
// so this check fails there if the packing is lost.
KW_SIZE(MovingImageElement, 268, 356);
KW_OFFSET(MovingImageElement, x_var, 60, 76);
KW_OFFSET(MovingImageElement, x_var_callback, 88, 108);
KW_OFFSET(MovingImageElement, x_min, 92, 116);
KW_OFFSET(MovingImageElement, x_max, 100, 124);
KW_OFFSET(MovingImageElement, x_lag, 108, 132);
KW_OFFSET(MovingImageElement, y_var, 112, 140);
KW_OFFSET(MovingImageElement, y_var_callback, 140, 172);
KW_OFFSET(MovingImageElement, y_min, 144, 180);
KW_OFFSET(MovingImageElement, y_max, 152, 188);
KW_OFFSET(MovingImageElement, y_lag, 160, 196);
KW_OFFSET(MovingImageElement, scale_x, 164, 204);
KW_OFFSET(MovingImageElement, scale_y, 172, 212);
KW_OFFSET(MovingImageElement, offset_x, 180, 220);
KW_OFFSET(MovingImageElement, offset_y, 188, 228);
KW_OFFSET(MovingImageElement, saved_position, 196, 236);
KW_OFFSET(MovingImageElement, host_image_and_mask, 204, 244);
KW_OFFSET(MovingImageElement, x_callback, 244, 324);
KW_OFFSET(MovingImageElement, y_callback, 248, 332);
KW_OFFSET(MovingImageElement, previous_x, 252, 340);
// The last double ends the record without trailing padding: 260 + 8 = 268 and 348 + 8 = 356, the
// sizes checked above.
KW_OFFSET(MovingImageElement, previous_y, 260, 348);

}  // namespace kestrawing::module
