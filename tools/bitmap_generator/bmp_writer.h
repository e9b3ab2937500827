// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <vector>

namespace kestrawing::bitmap_generator {

struct PaletteEntry {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// An 8-bit picture: one palette index per pixel, top row first.
struct IndexedPicture {
    int width;
    int height;
    std::vector<PaletteEntry> palette;
    std::vector<uint8_t> indices;
};

// A 24-bit picture, top row first.
struct TrueColourPicture {
    int width;
    int height;
    std::vector<PaletteEntry> pixels;
};

// Uncompressed bottom-up BMP files with the 40-byte information header, the form the
// resource compiler copies into the module unchanged (less the 14-byte file header).
std::vector<uint8_t> encode_bmp(const IndexedPicture& picture);
std::vector<uint8_t> encode_bmp(const TrueColourPicture& picture);

}  // namespace kestrawing::bitmap_generator
