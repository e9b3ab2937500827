// SPDX-License-Identifier: MIT
#pragma once
#include <string>

#include "bitmap_set.h"

namespace kestrawing::live {

// The module's bitmaps as the page's face composition takes them, sent once: per bitmap its id,
// width and height as 32-bit little-endian numbers, then its pixels, 3 bytes each (red, green,
// blue), top row first.
std::string bitmap_table(const render::BitmapSet& bitmaps);

}  // namespace kestrawing::live
