// SPDX-License-Identifier: MIT
#include "text_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kestrawing::render {

// Draws short texts with FreeType, one byte per character, each in a cell of equal width. Fonts
// are registered under face names, and the first one registered stands in for names not found.
// Drawing sizes the font from the box height, centres the line vertically, and blends each glyph's
// coverage into the canvas, clipped to the box. The library handle is shared by all fonts and
// outlives them.
struct TextRenderer::Library {
    FT_Library handle = nullptr;
};

TextRenderer::TextRenderer() : library_(std::make_unique<Library>()) {
    if (FT_Init_FreeType(&library_->handle)) throw std::runtime_error("FreeType would not start");
}

TextRenderer::~TextRenderer() {
    // Faces go first: closing the library would release them too, and their pointers would then be
    // dead.
    for (auto& [name, face] : faces_) FT_Done_Face(static_cast<FT_Face>(face));
    FT_Done_FreeType(library_->handle);
}

void TextRenderer::add_face(const std::string& face_name, const std::string& font_file) {
    FT_Face face = nullptr;
    if (FT_New_Face(library_->handle, font_file.c_str(), 0, &face))
        throw std::runtime_error("cannot load the font " + font_file + " for \"" + face_name + "\"");
    faces_[face_name] = face;
    if (!fallback_) fallback_ = face;
}

namespace {

uint8_t blend(uint8_t under, uint8_t over, double alpha) {
    // The difference is signed, so blending towards a darker colour works as well. From 100 to 200
    // with an alpha of 0.25 gives 125.
    return static_cast<uint8_t>(std::lround(under + (over - under) * alpha));
}

}  // namespace

void TextRenderer::draw(Picture& canvas, module::PixelBox box, std::string_view text, Colour colour,
                        std::string_view face_name, double brightness) const {
    const auto found = faces_.find(face_name);
    auto face = static_cast<FT_Face>(found != faces_.end() ? found->second : fallback_);
    // With no font registered at all, the text is left out without an error.
    if (!face || text.empty()) return;

    // The height is at least one pixel, even for a box of no height.
    const auto pixel_height = static_cast<FT_UInt>(std::max(1.0, std::round(box.height * text_height_per_box_height)));
    FT_Set_Pixel_Sizes(face, 0, pixel_height);
    int advance = 0;
    // The width of the digit 0 serves every character, so changing digits do not shift their
    // neighbours. FreeType counts in 64ths of a pixel, hence the shift by 6.
    if (!FT_Load_Char(face, '0', FT_LOAD_DEFAULT)) advance = static_cast<int>(face->glyph->advance.x >> 6);
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int descender = static_cast<int>(face->size->metrics.descender >> 6);
    // The descender is negative. With a box at 10 of height 20, an ascender of 12 and a descender
    // of -4, the baseline is 24; the line then spans 12 to 28, two pixels from either edge.
    const int baseline = box.y + (box.height + ascender + descender) / 2;
    const Colour lit = {static_cast<uint8_t>(std::lround(colour.red * brightness)),
                        static_cast<uint8_t>(std::lround(colour.green * brightness)),
                        static_cast<uint8_t>(std::lround(colour.blue * brightness))};

    int pen_x = box.x;
    for (const char character : text) {
        // The cast keeps bytes above 127 from turning into negative character codes.
        if (character != ' ' && !FT_Load_Char(face, static_cast<unsigned char>(character), FT_LOAD_RENDER)) {
            const FT_Bitmap& glyph = face->glyph->bitmap;
            const int left = pen_x + face->glyph->bitmap_left;
            const int top = baseline - face->glyph->bitmap_top;
            for (unsigned row = 0; row < glyph.rows; ++row) {
                for (unsigned column = 0; column < glyph.width; ++column) {
                    const int x = left + static_cast<int>(column);
                    const int y = top + static_cast<int>(row);
                    // The host clips text to its box, and the picture to its own edges.
                    if (x < box.x || x >= box.x + box.width || y < box.y || y >= box.y + box.height ||
                        !canvas.contains(x, y))
                        continue;
                    const double alpha = glyph.buffer[row * glyph.pitch + column] / 255.0;
                    if (alpha == 0.0) continue;
                    Colour& pixel = canvas.at(x, y);
                    pixel = {blend(pixel.red, lit.red, alpha), blend(pixel.green, lit.green, alpha),
                             blend(pixel.blue, lit.blue, alpha)};
                }
            }
        }
        // Spaces and characters that failed to load still take up their cell, which keeps the rest
        // in place.
        pen_x += advance;
    }
}

}  // namespace kestrawing::render
