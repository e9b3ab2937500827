// SPDX-License-Identifier: MIT
#include "dib_image.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "little_endian_reader.h"

namespace kestrawing::resource_reader {

namespace {

// Turns the bytes of an uncompressed bitmap into a DibImage, with its pixels listed from the top
// row down. Both public entry points end in decode and differ only in where the information header
// starts and whether the pixel offset is given. It checks header, palette and pixel extent in that
// order before reading the rows, and a failed check throws, so no partly filled image is returned.
[[noreturn]] void malformed(const char* what) { throw std::runtime_error(std::string("bitmap: ") + what); }

// `header` is where the information header starts; `pixel_offset` where the rows start, or 0
// when they follow the palette directly, as in a resource.
DibImage decode(const std::vector<uint8_t>& bytes, size_t header, size_t pixel_offset) {
    if (bytes.size() < header + 40) {
        malformed("truncated header");
    }
    const LittleEndianReader fields(bytes, "bitmap: truncated header");
    const uint32_t header_size = fields.u32(header);
    const int32_t width = static_cast<int32_t>(fields.u32(header + 4));
    const int32_t height = static_cast<int32_t>(fields.u32(header + 8));
    const uint16_t bit_count = fields.u16(header + 14);
    const uint32_t compression = fields.u32(header + 16);
    const uint32_t colours_used = fields.u32(header + 32);
    if (header_size < 40 || compression != 0) {
        malformed("only uncompressed pictures are read");
    }
    if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 24) {
        malformed("unsupported bit depth");
    }
    if (width <= 0 || height == 0 || width > 1 << 16 || std::abs(height) > 1 << 16) {
        malformed("bad size");
    }

    DibImage image;
    image.width = width;
    image.height = std::abs(height);
    image.bit_count = bit_count;
    image.bottom_up = height > 0;

    // A zero colour count means the full palette for the depth, so 16 entries at 4 bits. A 24-bit
    // picture may still carry a colour table; its size is needed only to find the rows behind it.
    const size_t palette_size = bit_count == 24 ? colours_used : (colours_used ? colours_used : 1u << bit_count);
    const size_t palette_offset = header + header_size;
    if (palette_size > 256 || bytes.size() < palette_offset + 4 * palette_size) {
        malformed("bad palette");
    }
    for (size_t i = 0; i < palette_size && bit_count != 24; ++i) {
        const size_t at = palette_offset + 4 * i;
        // Entries are stored as blue, green, red and a fourth byte that is ignored.
        image.palette.push_back({bytes[at + 2], bytes[at + 1], bytes[at]});
    }

    const size_t rows = pixel_offset ? pixel_offset : palette_offset + 4 * palette_size;
    // Rows are padded to whole 32-bit units: 5 pixels at 24 bits are 120 bits, and (120 + 31) / 32
    // * 4 gives 16 bytes.
    const size_t stride = (static_cast<size_t>(width) * bit_count + 31) / 32 * 4;
    // Comparing before subtracting keeps the difference from wrapping, and the stride is at least
    // 4 because the width is positive.
    if (bytes.size() < rows || (bytes.size() - rows) / stride < static_cast<size_t>(image.height)) {
        malformed("truncated pixels");
    }
    for (int y = 0; y < image.height; ++y) {
        const size_t stored_row = image.bottom_up ? image.height - 1 - y : y;
        const uint8_t* row = &bytes[rows + stored_row * stride];
        for (int x = 0; x < width; ++x) {
            if (bit_count == 24) {
                image.pixels.push_back({row[3 * x + 2], row[3 * x + 1], row[3 * x]});
                continue;
            }
            const int per_byte = 8 / bit_count;
            // The leftmost pixel sits in the highest bits: at 4 bits, x = 2 shifts by 4 and x = 3
            // by 0.
            const int shift = 8 - bit_count * (x % per_byte + 1);
            const uint8_t index = (row[x / per_byte] >> shift) & ((1 << bit_count) - 1);
            // A palette may hold fewer colours than the depth can address: with 10 entries at 4
            // bits, index 12 ends here.
            if (index >= image.palette.size()) {
                malformed("pixel index beyond the palette");
            }
            image.indices.push_back(index);
            image.pixels.push_back(image.palette[index]);
        }
    }
    return image;
}

}  // namespace

DibImage decode_dib(const std::vector<uint8_t>& resource) { return decode(resource, 0, 0); }

DibImage decode_bmp_file(const std::vector<uint8_t>& file) {
    if (file.size() < 14 || file[0] != 'B' || file[1] != 'M') {
        malformed("not a BMP file");
    }
    return decode(file, 14, LittleEndianReader(file, "bitmap: not a BMP file").u32(10));
}

}  // namespace kestrawing::resource_reader
