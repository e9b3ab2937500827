// SPDX-License-Identifier: MIT
#pragma once
#include "module/abi_attributes.h"

#include "module/host_packing_begin.h"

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

#include "module/host_packing_end.h"

KW_LAYOUT(sizeof(PixelPoint) == 8);
KW_LAYOUT(sizeof(PixelBox) == 16);
