// SPDX-License-Identifier: MIT
#include "atlas_text.h"

#include "glyph_atlas.h"

namespace kestrawing::face_composition {

namespace {

uint8_t blend(uint8_t under, uint8_t over, double alpha) {
    return static_cast<uint8_t>(rounded(under + (over - under) * alpha));
}

uint8_t lit(uint8_t channel, double brightness) { return static_cast<uint8_t>(rounded(channel * brightness)); }

}  // namespace

// Scans the whole table, which must hold at least one size. Only a strictly smaller distance
// replaces the best so far, so on a tie the earlier entry stays: wanting 30 with 28 listed before
// 32 picks 28.
const AtlasSize& atlas_size_for(int32_t box_height) {
    const double wanted_height = box_height * text_height_per_box_height;
    // A box 75 high wants 30 pixels; tiny, zero or negative heights want 1.
    const int32_t wanted = wanted_height < 1.0 ? 1 : rounded(wanted_height);
    const AtlasSize* best = &atlas_sizes[0];
    for (int32_t i = 1; i < atlas_size_count; ++i) {
        const int32_t distance = atlas_sizes[i].pixel_height - wanted;
        const int32_t best_distance = best->pixel_height - wanted;
        if ((distance < 0 ? -distance : distance) < (best_distance < 0 ? -best_distance : best_distance))
            best = &atlas_sizes[i];
    }
    return *best;
}

void draw_atlas_text(Canvas canvas, Box box, const char* text, int32_t length, Colour colour, double brightness) {
    if (!text || length <= 0) return;
    const AtlasSize& size = atlas_size_for(box.height);
    // The descender is negative below the baseline. A box at 0 of height 75 with ascender 24 and
    // descender -6 puts the baseline at 93 / 2 = 46, so the line spans 22 to 52.
    const int32_t baseline = box.y + (box.height + size.ascender + size.descender) / 2;
    const uint8_t ink[3] = {lit(colour.red, brightness), lit(colour.green, brightness), lit(colour.blue, brightness)};
    int32_t pen_x = box.x;
    // The pen advances in the loop header so that spaces and bytes without a glyph, skipped by
    // continue, still take up their column.
    for (int32_t i = 0; i < length; pen_x += size.advance, ++i) {
        // Plain char may be signed; without the cast, bytes above 127 would index before the
        // table.
        const uint8_t character = static_cast<uint8_t>(text[i]);
        const int16_t index = size.glyph_of[character];
        if (character == ' ' || index < 0) continue;
        const AtlasGlyph& glyph = atlas_glyphs[index];
        const int32_t left = pen_x + glyph.left;
        // The glyph's top counts upwards from the baseline, while canvas rows count downwards.
        const int32_t top = baseline - glyph.top;
        for (int32_t row = 0; row < glyph.rows; ++row) {
            for (int32_t column = 0; column < glyph.width; ++column) {
                const int32_t x = left + column, y = top + row;
                // The host clips text to its box, and the picture to its own edges.
                if (x < box.x || x >= box.x + box.width || y < box.y || y >= box.y + box.height || x < 0 || y < 0 ||
                    x >= canvas.width || y >= canvas.height)
                    continue;
                const uint8_t coverage =
                    atlas_coverage[glyph.start + static_cast<uint32_t>(row * glyph.width + column)];
                if (coverage == 0) continue;
                const double alpha = coverage / 255.0;
                uint8_t* pixel = canvas.rgb + (static_cast<int64_t>(y) * canvas.width + x) * 3;
                for (int channel = 0; channel < 3; ++channel)
                    pixel[channel] = blend(pixel[channel], ink[channel], alpha);
            }
        }
    }
}

}  // namespace kestrawing::face_composition
