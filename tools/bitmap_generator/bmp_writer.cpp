// SPDX-License-Identifier: MIT
#include "bmp_writer.h"

#include <cstddef>

namespace kestrawing::bitmap_generator {

namespace {

// Low byte first, as BMP requires: 0x1234 becomes 34 12. Bits above the sixteenth are dropped.
void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Rounds a row up to whole 32-bit words and gives its size in bytes. A width of 5 at 24 bits is
// 120 bits: (120 + 31) / 32 = 4 words, so 16 bytes.
int padded_row_size(int width, int bits_per_pixel) { return (width * bits_per_pixel + 31) / 32 * 4; }

std::vector<uint8_t> headers(int width, int height, int bits_per_pixel, size_t palette_size) {
    // The file header, the info header and four bytes for each palette entry come before the
    // pixels, so 256 entries put them at 14 + 40 + 1024 = 1078.
    const uint32_t pixel_offset = 14 + 40 + static_cast<uint32_t>(palette_size) * 4;
    const uint32_t image_size = static_cast<uint32_t>(padded_row_size(width, bits_per_pixel) * height);
    const uint32_t pixels_per_metre = 2835;  // 72 dots per inch
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, pixel_offset + image_size);
    // Two reserved 16-bit fields, written as one zero.
    put32(out, 0);
    put32(out, pixel_offset);
    // The info header starts here with its own size.
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height));  // positive: bottom-up
    // The number of colour planes, which is 1 in every BMP.
    put16(out, 1);
    put16(out, static_cast<uint32_t>(bits_per_pixel));
    put32(out, 0);  // BI_RGB
    put32(out, image_size);
    put32(out, pixels_per_metre);
    put32(out, pixels_per_metre);
    // A reader takes 0 at 8 bits to mean a full palette of 256, so a shorter palette has to state
    // its real size here.
    put32(out, static_cast<uint32_t>(palette_size));
    put32(out, 0);
    return out;
}

}  // namespace

std::vector<uint8_t> encode_bmp(const IndexedPicture& picture) {
    std::vector<uint8_t> out = headers(picture.width, picture.height, 8, picture.palette.size());
    for (const PaletteEntry& entry : picture.palette) {
        // Palette entries are stored blue, green, red and a reserved zero, four bytes each as
        // pixel_offset assumes.
        out.insert(out.end(), {entry.blue, entry.green, entry.red, 0});
    }
    const int padding = padded_row_size(picture.width, 8) - picture.width;
    // The last row goes first, to match the positive height in the header.
    for (int y = picture.height - 1; y >= 0; --y) {
        // The picture must hold width * height indices, as nothing here checks it. The cast makes
        // the product a size_t, so it can't overflow an int.
        const uint8_t* row = &picture.indices[static_cast<size_t>(y) * picture.width];
        out.insert(out.end(), row, row + picture.width);
        out.insert(out.end(), static_cast<size_t>(padding), 0);
    }
    return out;
}

std::vector<uint8_t> encode_bmp(const TrueColourPicture& picture) {
    std::vector<uint8_t> out = headers(picture.width, picture.height, 24, 0);
    // Three bytes a pixel: a width of 5 uses 15 of its 16 bytes and gets 1 byte of padding.
    const int padding = padded_row_size(picture.width, 24) - picture.width * 3;
    for (int y = picture.height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width; ++x) {
            const PaletteEntry& pixel = picture.pixels[static_cast<size_t>(y) * picture.width + x];
            // There is no palette here, so each pixel carries its own colour, without the fourth
            // byte that palette entries have.
            out.insert(out.end(), {pixel.blue, pixel.green, pixel.red});
        }
        out.insert(out.end(), static_cast<size_t>(padding), 0);
    }
    return out;
}

}  // namespace kestrawing::bitmap_generator
