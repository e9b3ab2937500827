// SPDX-License-Identifier: MIT
// The live page's face composition, built as WebAssembly: the page hands it the module's
// bitmaps once and each frame's elements, and blits the face it returns. Everything lives in
// fixed buffers here; the page writes into them through the pointers the exports return.
#include "face_composition_wasm.h"

#include "face_composition.h"

// Built natively too, for its tests; only the WebAssembly build exports by name.
#if defined(__wasm__)
#define KW_EXPORT(name) extern "C" __attribute__((export_name(name)))
#else
#define KW_EXPORT(name) extern "C"
#endif

namespace {

using namespace kestrawing::face_composition;

// The module's nine bitmaps take about 1 MB.
constexpr int32_t bitmap_table_capacity = 8 << 20;
constexpr int32_t most_bitmaps = 256;
constexpr int32_t most_elements = 512;
constexpr int32_t text_capacity = 64 << 10;
constexpr int32_t largest_face_pixels = 2048 * 2048;

// One element as the page writes it, 32-bit integers in this order.
enum Field {
    kind,   // 0 image, 1 moving image, 2 text
    shown,  // 0 or 1, and so the next two
    transparent,
    self_lit,
    bitmap,  // its id, -1 for none
    x,
    y,
    offset_x,  // a moving image's strip offset
    offset_y,
    box_width,  // a text's box
    box_height,
    text_colour,  // as the record holds it, red in the lowest byte
    background_colour,
    text_start,  // its bytes in the text buffer
    text_length,
    field_count
};

uint8_t bitmap_table_bytes[bitmap_table_capacity];
int32_t bitmap_ids[most_bitmaps];
Image bitmap_images[most_bitmaps];
int32_t bitmap_count = 0;

int32_t element_fields[most_elements * field_count];
Element elements[most_elements];
char text_buffer[text_capacity];

uint8_t face_rgb[largest_face_pixels * 3];
uint8_t face_rgba[largest_face_pixels * 4];
Size face = {0, 0};

uint32_t read_u32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

Image bitmap_of(int32_t id) {
    for (int32_t i = 0; i < bitmap_count; ++i)
        if (bitmap_ids[i] == id) return bitmap_images[i];
    return {};
}

bool in_range(int32_t start, int32_t length, int32_t capacity) {
    return start >= 0 && length >= 0 && start <= capacity && length <= capacity - start;
}

}  // namespace

// Where the page writes the bitmap table; null when it would not fit.
KW_EXPORT("bitmap_table") uint8_t* bitmap_table(int32_t bytes) {
    return bytes >= 0 && bytes <= bitmap_table_capacity ? bitmap_table_bytes : nullptr;
}

// Takes the table written: per bitmap its id, width and height as 32-bit little-endian numbers,
// then its pixels, 3 bytes each (red, green, blue), top row first. Returns how many bitmaps it
// holds, or -1 (and keeps none) when it is cut short or holds too many.
KW_EXPORT("take_bitmaps") int32_t take_bitmaps(int32_t bytes) {
    bitmap_count = 0;
    if (bytes < 0 || bytes > bitmap_table_capacity) return -1;
    int32_t count = 0;
    for (int32_t at = 0; at < bytes;) {
        if (bytes - at < 12 || count == most_bitmaps) return -1;
        const uint32_t id = read_u32(bitmap_table_bytes + at);
        const uint32_t width = read_u32(bitmap_table_bytes + at + 4);
        const uint32_t height = read_u32(bitmap_table_bytes + at + 8);
        at += 12;
        const uint64_t size = static_cast<uint64_t>(width) * height * 3;
        if (width > 0xFFFF || height > 0xFFFF || size > static_cast<uint64_t>(bytes - at)) return -1;
        bitmap_ids[count] = static_cast<int32_t>(id);
        bitmap_images[count] = {static_cast<int32_t>(width), static_cast<int32_t>(height), bitmap_table_bytes + at};
        ++count;
        at += static_cast<int32_t>(size);
    }
    bitmap_count = count;
    return count;
}

KW_EXPORT("element_fields") int32_t* element_field_buffer() { return element_fields; }
KW_EXPORT("element_field_count") int32_t element_field_count() { return field_count; }
KW_EXPORT("most_elements") int32_t element_capacity() { return most_elements; }
KW_EXPORT("text_buffer") char* text_bytes() { return text_buffer; }
KW_EXPORT("text_capacity") int32_t text_buffer_capacity() { return text_capacity; }

// Draws the `count` elements written, returns the face's pixels as RGBA (composed_width ×
// composed_height), or null when the elements do not fit the buffers.
KW_EXPORT("compose_face")
uint8_t* compose_face(int32_t count, int32_t night, int32_t default_width, int32_t default_height) {
    if (count < 0 || count > most_elements) return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t* field = element_fields + i * field_count;
        if (!in_range(field[text_start], field[text_length], text_capacity)) return nullptr;
        Element& element = elements[i];
        element = {};
        element.kind = field[kind] == 1 ? Kind::moving_image : field[kind] == 2 ? Kind::text : Kind::image;
        element.shown = field[shown] != 0;
        element.transparent = field[transparent] != 0;
        element.self_lit = field[self_lit] != 0;
        element.x = field[x];
        element.y = field[y];
        if (element.kind != Kind::text) element.image = bitmap_of(field[bitmap]);
        if (element.kind == Kind::moving_image) element.window = bitmap_of(field[bitmap] + mask_id_offset);
        element.offset_x = field[offset_x];
        element.offset_y = field[offset_y];
        element.box_width = field[box_width];
        element.box_height = field[box_height];
        element.text_colour = record_colour(static_cast<uint32_t>(field[text_colour]));
        element.background = record_colour(static_cast<uint32_t>(field[background_colour]));
        element.text = text_buffer + field[text_start];
        element.text_length = field[text_length];
    }
    const Size size = face_size(elements, count, {default_width, default_height});
    if (size.width <= 0 || size.height <= 0 || size.width > 0xFFFF ||
        static_cast<int64_t>(size.width) * size.height > largest_face_pixels)
        return nullptr;
    face = size;
    compose({size.width, size.height, face_rgb}, elements, count, night != 0);
    const int32_t pixels = size.width * size.height;
    for (int32_t i = 0; i < pixels; ++i) {
        face_rgba[i * 4] = face_rgb[i * 3];
        face_rgba[i * 4 + 1] = face_rgb[i * 3 + 1];
        face_rgba[i * 4 + 2] = face_rgb[i * 3 + 2];
        face_rgba[i * 4 + 3] = 255;
    }
    return face_rgba;
}

KW_EXPORT("composed_width") int32_t composed_width() { return face.width; }
KW_EXPORT("composed_height") int32_t composed_height() { return face.height; }
