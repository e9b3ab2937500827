// SPDX-License-Identifier: MIT
#pragma once
// The font that stands in for the host's "Quartz" face, rendered by FreeType at build time
// (glyph_atlas_maker) into tables that are compiled in, so that drawing text needs no font
// library and gives the same pixels everywhere.
#include <stdint.h>

namespace kestrawing::face_composition {

struct AtlasGlyph {
    int16_t left, top;  // from the pen on the baseline, as FreeType's bitmap_left and bitmap_top
    uint16_t width, rows;
    uint32_t start;  // its coverage bytes (0 none, 255 full), rows × width, in atlas_coverage
};

struct AtlasSize {
    int32_t pixel_height;
    int32_t ascender, descender;  // whole pixels
    int32_t advance;              // every character takes a digit's advance
    int16_t glyph_of[256];        // by byte: an index into atlas_glyphs, or -1 for nothing drawn
};

extern const AtlasSize atlas_sizes[];
extern const int32_t atlas_size_count;
extern const AtlasGlyph atlas_glyphs[];
extern const uint8_t atlas_coverage[];

// Glyph size for a text box: the two readouts' boxes are 75 pixels high.
constexpr double text_height_per_box_height = 0.40;

// The atlas's size for a box of this height: the one of the wanted pixel height, or the
// nearest the atlas holds.
const AtlasSize& atlas_size_for(int32_t box_height);

}  // namespace kestrawing::face_composition
