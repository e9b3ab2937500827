// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrawing::resource_reader {

struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    bool operator==(const Rgb& other) const { return red == other.red && green == other.green && blue == other.blue; }
};

// An uncompressed device-independent bitmap as stored, and its pixels as RGB, top row first.
struct DibImage {
    int width = 0;
    int height = 0;
    int bit_count = 0;
    bool bottom_up = false;
    std::vector<Rgb> palette;      // empty for 24-bit pictures
    std::vector<uint8_t> indices;  // one palette index per pixel, top row first; empty for 24-bit
    std::vector<Rgb> pixels;       // top row first

    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A bitmap resource: information header, palette and pixels, without the file header.
// Reads 1-, 4-, 8- and 24-bit BI_RGB pictures; throws std::runtime_error on anything else.
DibImage decode_dib(const std::vector<uint8_t>& resource);

// A .bmp file: the 14-byte file header, then what a bitmap resource holds.
DibImage decode_bmp_file(const std::vector<uint8_t>& file);

}  // namespace kestrawing::resource_reader
