// SPDX-License-Identifier: MIT
#include "font_renderer.h"

#include <cmath>
#include <stdexcept>

namespace kestrawing::bitmap_generator {

// Opens one font face in a FreeType library of its own and blends text into a Canvas glyph by
// glyph. Measuring and drawing both load into the face's single glyph slot, so draw finishes
// measuring before it renders. Each byte is taken as one character code, without UTF-8 decoding.
FontRenderer::FontRenderer(const std::string& font_path, int pixel_size) {
    if (FT_Init_FreeType(&library_) != 0) {
        throw std::runtime_error("FreeType cannot start");
    }
    if (FT_New_Face(library_, font_path.c_str(), 0, &face_) != 0) {
        // No destructor runs when a constructor throws, so the library is released here.
        FT_Done_FreeType(library_);
        throw std::runtime_error("cannot open font " + font_path);
    }
    FT_Set_Pixel_Sizes(face_, 0, pixel_size);
}

FontRenderer::~FontRenderer() {
    // The face goes first, because closing the library destroys the faces it still holds.
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
}

int FontRenderer::advance_width(const std::string& text) const {
    long width = 0;
    for (unsigned char character : text) {
        if (FT_Load_Char(face_, character, FT_LOAD_DEFAULT) == 0) {
            width += face_->glyph->advance.x;
        }
    }
    // Advances count 64ths of a pixel, so a sum of 1000 gives 15.
    return static_cast<int>(width >> 6);
}

void FontRenderer::draw(Canvas& canvas, const std::string& text, float x, float baseline_y, Colour colour,
                        Alignment alignment) const {
    // Whole-pixel pen positions keep the hinted glyphs crisp.
    int pen_x = static_cast<int>(std::lround(x));
    if (alignment == Alignment::centre) {
        pen_x -= advance_width(text) / 2;
    } else if (alignment == Alignment::right) {
        pen_x -= advance_width(text);
    }
    int baseline = static_cast<int>(std::lround(baseline_y));
    for (unsigned char character : text) {
        if (FT_Load_Char(face_, character, FT_LOAD_RENDER) != 0) {
            // A glyph that fails to load adds no width, just as in advance_width.
            continue;
        }
        const FT_GlyphSlot glyph = face_->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned column = 0; column < bitmap.width; ++column) {
                // Rows lie pitch bytes apart, which can be more than the width.
                float coverage = bitmap.buffer[row * bitmap.pitch + column] / 255.0f;
                // bitmap_top counts upwards from the baseline: baseline 48 and top 10 start at row
                // 38.
                canvas.blend(pen_x + glyph->bitmap_left + static_cast<int>(column),
                             baseline - glyph->bitmap_top + static_cast<int>(row), colour, coverage);
            }
        }
        pen_x += static_cast<int>(glyph->advance.x >> 6);
    }
}

}  // namespace kestrawing::bitmap_generator
