// SPDX-License-Identifier: MIT
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "picture.h"
#include "pixel_geometry.h"

namespace kestrawing::render {

// Draws a string element's text with FreeType, standing in for the host's fonts: each face name
// a record asks for maps to a font file; an unknown name falls back to the first face added.
// Every character takes the advance of a digit, so right-aligned texts padded with spaces stay
// in their columns as on a seven-segment display.
class TextRenderer {
public:
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    void add_face(const std::string& face_name, const std::string& font_file);  // throws
    // The text in the box, left-aligned and vertically centred, at the given brightness (0..1).
    void draw(Picture& canvas, module::PixelBox box, std::string_view text, Colour colour, std::string_view face_name,
              double brightness) const;

private:
    struct Library;
    std::unique_ptr<Library> library_;
    std::map<std::string, void*, std::less<>> faces_;  // FT_Face
    void* fallback_ = nullptr;
};

// Glyph size for a box: the two readouts' boxes are 75 pixels high.
constexpr double text_height_per_box_height = 0.40;

}  // namespace kestrawing::render
