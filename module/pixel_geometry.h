/*
 * Lays out a pixel point and box as 32-bit integers, 8 and 16 bytes long.
 */
#pragma once
#include "module/abi_attributes.h"

#pragma pack(push, 4)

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

#pragma pack(pop)

KW_LAYOUT(sizeof(PixelPoint) == 8);
KW_LAYOUT(sizeof(PixelBox) == 16);
