// SPDX-License-Identifier: MIT
#pragma once
#include "abi_attributes.h"

#include "host_packing_begin.h"

namespace kestrawing::module {

// Supplies the point and box embedded in host records; with 32-bit integers only, their sizes
// match on both targets.
struct PixelPoint {
    int32_t x;
    int32_t y;
};

struct PixelBox {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

#include "host_packing_end.h"

KW_SIZE(PixelPoint, 8, 8);
KW_SIZE(PixelBox, 16, 16);

}  // namespace kestrawing::module
