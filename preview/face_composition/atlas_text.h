// SPDX-License-Identifier: MIT
#pragma once
#include "face_composition.h"

namespace kestrawing::face_composition {

struct Box {
    int32_t x, y, width, height;
};

// The text in the box from the glyph atlas, left-aligned and vertically centred, blended over
// what lies there at the given brightness (0..1) and clipped to the box. Every character takes
// the advance of a digit, so right-aligned texts padded with spaces stay in their columns as on
// a seven-segment display.
void draw_atlas_text(Canvas canvas, Box box, const char* text, int32_t length, Colour colour, double brightness);

}  // namespace kestrawing::face_composition
