// SPDX-License-Identifier: MIT
#pragma once
#include <algorithm>
#include <cmath>

#include "canvas.h"

namespace kestrawing::bitmap_generator {

// Shapes are signed distances in pixels (negative inside), measured from pixel centres, so one
// fill routine anti-aliases every outline over one pixel.

struct Circle {
    float centre_x;
    float centre_y;
    float radius;
    float operator()(float x, float y) const { return std::hypot(x - centre_x, y - centre_y) - radius; }
};

struct Ring {
    float centre_x;
    float centre_y;
    float inner_radius;
    float outer_radius;
    float operator()(float x, float y) const {
        float distance = std::hypot(x - centre_x, y - centre_y);
        return std::max(distance - outer_radius, inner_radius - distance);
    }
};

struct RoundedBox {
    float left;
    float top;
    float right;
    float bottom;
    float corner_radius;
    float operator()(float x, float y) const {
        float half_width = (right - left) / 2 - corner_radius;
        float half_height = (bottom - top) / 2 - corner_radius;
        float dx = std::fabs(x - (left + right) / 2) - half_width;
        float dy = std::fabs(y - (top + bottom) / 2) - half_height;
        float outside = std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f));
        float inside = std::min(std::max(dx, dy), 0.0f);
        return outside + inside - corner_radius;
    }
};

// Pixel (x, y) covers the square from x to x + 1, so its centre is at x + 0.5.
template <class Shape, class Paint>
void fill(Canvas& canvas, const Shape& shape, const Paint& paint) {
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            float px = x + 0.5f;
            float py = y + 0.5f;
            float coverage = std::clamp(0.5f - shape(px, py), 0.0f, 1.0f);
            if (coverage > 0.0f) {
                canvas.blend(x, y, paint(px, py), coverage);
            }
        }
    }
}

inline auto solid(Colour colour) {
    return [colour](float, float) { return colour; };
}

}  // namespace kestrawing::bitmap_generator
