// SPDX-License-Identifier: MIT
#include "indicator_pictures.h"

#include <cmath>

#include "shapes.h"

namespace kestrawing::bitmap_generator {

namespace {

const Colour bar_yellow{1.0f, 0.86f, 0.12f};
const Colour mark_red{1.0f, 0.16f, 0.10f};

// Entry 0 is black, the last entry the full colour, the rest the anti-aliasing shades between.
std::vector<PaletteEntry> shades_of(Colour colour, int entries) {
    std::vector<PaletteEntry> palette;
    for (int i = 0; i < entries; ++i) {
        float level = static_cast<float>(i) / (entries - 1);
        palette.push_back({static_cast<uint8_t>(std::lround(colour.red * level * 255)),
                           static_cast<uint8_t>(std::lround(colour.green * level * 255)),
                           static_cast<uint8_t>(std::lround(colour.blue * level * 255))});
    }
    return palette;
}

// Draws the shapes as white on a canvas and turns the grey levels into indices of the shades.
template <class DrawShapes>
IndexedPicture shaded_picture(int width, int height, Colour colour, int palette_size, DrawShapes draw_shapes) {
    Canvas canvas(width, height);
    draw_shapes(canvas);
    IndexedPicture picture{width, height, shades_of(colour, palette_size), {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float coverage = canvas.at(x, y).red;
            picture.indices.push_back(static_cast<uint8_t>(std::lround(coverage * (palette_size - 1))));
        }
    }
    return picture;
}

const Colour white{1.0f, 1.0f, 1.0f};

}  // namespace

IndexedPicture sound_gauge_picture() {
    return {100, 100, {{255, 255, 255}, {0, 0, 0}}, std::vector<uint8_t>(100 * 100, 0)};
}

IndexedPicture bar_mask_picture() {
    return {25, 106, {{255, 255, 255}, {1, 1, 1}, {0, 0, 0}}, std::vector<uint8_t>(25 * 106, 1)};
}

IndexedPicture selection_mark_picture() {
    return shaded_picture(16, 16, bar_yellow, 46, [](Canvas& canvas) {
        fill(canvas, Circle{8.0f, 8.0f, 5.0f}, solid(white));
    });
}

IndexedPicture lean_find_picture() {
    return shaded_picture(25, 10, bar_yellow, 29, [](Canvas& canvas) {
        fill(canvas, RoundedBox{2.0f, 3.0f, 23.0f, 7.0f, 1.5f}, solid(white));
    });
}

// Seventeen segments from row 127 down to row 230, 6.25 rows apart with two-row gaps, so
// the window above shows nothing until the value lifts the strip.
IndexedPicture egt_bar_picture() {
    return shaded_picture(24, 236, bar_yellow, 256, [](Canvas& canvas) {
        const int first_row = 127;
        const float pitch = 6.25f;
        for (int segment = 0; segment < 17; ++segment) {
            float top = first_row + std::floor(segment * pitch);
            float next_top = first_row + std::floor((segment + 1) * pitch);
            fill(canvas, RoundedBox{1.0f, top, 23.0f, next_top - 2.0f, 1.0f}, solid(white));
        }
    });
}

IndexedPicture cht_mark_picture() {
    return shaded_picture(24, 236, mark_red, 256, [](Canvas& canvas) {
        fill(canvas, RoundedBox{1.0f, 125.0f, 23.0f, 132.0f, 1.5f}, solid(white));
    });
}

}  // namespace kestrawing::bitmap_generator
