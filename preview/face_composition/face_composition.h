// SPDX-License-Identifier: MIT
#pragma once
// Freestanding: built into the native drawing library and, for the live page, into the
// WebAssembly module, so that both draw the same pixels. No library, no allocation.
#include <stdint.h>

namespace kestrawing::face_composition {

// Pixels are 3 bytes each, red, green, blue, top row first.
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* rgb = nullptr;  // null for no picture
};

struct Canvas {
    int32_t width;
    int32_t height;
    uint8_t* rgb;
};

struct Colour {
    uint8_t red, green, blue;
};

// A record's colour: red in the lowest byte.
inline Colour record_colour(uint32_t value) {
    return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8 & 0xFF),
            static_cast<uint8_t>(value >> 16 & 0xFF)};
}

enum class Kind : int32_t { image = 0, moving_image = 1, text = 2 };

// One element of a gauge as the host draws it, everything looked up already: its pictures, the
// strip's offset behind a moving image's window, a text's box and colours.
struct Element {
    Kind kind = Kind::image;
    bool shown = true;
    bool transparent = false;  // black is not drawn
    bool self_lit = false;     // not dimmed at night
    int32_t x = 0, y = 0;
    Image image;                         // an image's picture, a moving image's strip
    Image window;                        // a moving image's window: the strip shows where it is not black
    int32_t offset_x = 0, offset_y = 0;  // the strip's first column and row the window shows
    int32_t box_width = 0, box_height = 0;
    Colour text_colour = {0, 0, 0};
    Colour background = {0, 0, 0};
    const char* text = nullptr;
    int32_t text_length = 0;
};

// A moving image's window is the bitmap one id above its strip.
constexpr int32_t mask_id_offset = 1;

// Elements not self-lit are drawn at this brightness at night.
constexpr double night_brightness = 0.3;

struct Size {
    int32_t width, height;
};
// The face takes the size of its first element's picture, or `otherwise` without one.
Size face_size(const Element* elements, int32_t count, Size otherwise);

// Clears the canvas to black and draws the elements in order: hidden ones skipped, black left
// out under transparency, moving images' strips seen through their windows, texts in their
// boxes; at night everything not self-lit dimmed.
void compose(Canvas canvas, const Element* elements, int32_t count, bool night);

// Half away from zero, as lround, for the non-negative values drawing rounds; the same on every
// target.
int32_t rounded(double value);

}  // namespace kestrawing::face_composition
