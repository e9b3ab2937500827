// SPDX-License-Identifier: MIT
#pragma once
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "canvas.h"

namespace kestrawing::bitmap_generator {

enum class Alignment { left, centre, right };

// One TrueType face at one pixel size, drawing anti-aliased single-line labels.
class FontRenderer {
public:
    FontRenderer(const std::string& font_path, int pixel_size);
    ~FontRenderer();
    FontRenderer(const FontRenderer&) = delete;
    FontRenderer& operator=(const FontRenderer&) = delete;

    // x is the left edge, centre or right edge of the label as `alignment` says; baseline_y is
    // the row the letters stand on.
    void draw(Canvas& canvas, const std::string& text, float x, float baseline_y, Colour colour,
              Alignment alignment = Alignment::left) const;
    int advance_width(const std::string& text) const;

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

}  // namespace kestrawing::bitmap_generator
