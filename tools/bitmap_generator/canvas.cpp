// SPDX-License-Identifier: MIT
#include "canvas.h"

namespace kestrawing::bitmap_generator {

// Keeps the picture in one array, row after row, and mixes each new colour over what earlier calls
// left.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, Colour{0, 0, 0}) {}

void Canvas::blend(int x, int y, Colour colour, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0.0f) {
        return;
    }
    if (coverage > 1.0f) {
        coverage = 1.0f;
    }
    Colour& pixel = pixels_[y * width_ + x];
    // Each channel moves part of the way: 0.2 towards 1.0 at coverage 0.5 gives 0.6.
    pixel.red += (colour.red - pixel.red) * coverage;
    pixel.green += (colour.green - pixel.green) * coverage;
    pixel.blue += (colour.blue - pixel.blue) * coverage;
}

}  // namespace kestrawing::bitmap_generator
