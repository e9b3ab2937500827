// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <vector>

namespace kestrawing::bitmap_generator {

struct Colour {
    float red;
    float green;
    float blue;
};

// A floating-point RGB picture, top row first, that shapes and text are blended into.
// Every pixel starts at pure black, which the host draws as transparent.
class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    Colour at(int x, int y) const { return pixels_[y * width_ + x]; }
    void blend(int x, int y, Colour colour, float coverage);

private:
    int width_;
    int height_;
    std::vector<Colour> pixels_;
};

}  // namespace kestrawing::bitmap_generator
