// SPDX-License-Identifier: MIT
#include "dib_image.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "little_endian_reader.h"

namespace kestrawing::resource_reader {

namespace {

// Turns the bytes of an uncompressed bitmap into palette indices and RGB pixels. Both public
// functions feed one decode routine and differ only in where the information header starts and
// whether a pixel offset is given. The header is checked first, because the palette's size and the
// row length are computed from its fields. The palette comes next, since the rows may begin where
// it ends and the indices are looked up in it. Bad input at any of these steps leaves by an
// exception, so no half-filled image is returned.
[[noreturn]] void malformed(const char* what) { throw std::runtime_error(std::string("bitmap: ") + what); }

// The information header's fields the decoder uses, checked.
struct InfoHeader {
    uint32_t size;
    int32_t width;
    int32_t height;
    uint16_t bit_count;
    uint32_t colours_used;
};

InfoHeader read_info_header(const std::vector<uint8_t>& bytes, size_t header) {
    if (bytes.size() < header + 40) {
        malformed("truncated header");
    }
    const LittleEndianReader fields(bytes, "bitmap: truncated header");
    const InfoHeader info = {fields.u32(header), static_cast<int32_t>(fields.u32(header + 4)),
                             static_cast<int32_t>(fields.u32(header + 8)), fields.u16(header + 14),
                             fields.u32(header + 32)};
    const uint32_t compression = fields.u32(header + 16);
    // A header longer than 40 bytes passes: decode skips info.size bytes to reach the palette, and
    // only the first 40 are read here.
    if (info.size < 40 || compression != 0) {
        malformed("only uncompressed pictures are read");
    }
    if (info.bit_count != 1 && info.bit_count != 4 && info.bit_count != 8 && info.bit_count != 24) {
        malformed("unsupported bit depth");
    }
    if (info.width <= 0 || info.height == 0 || info.width > 1 << 16 || std::abs(info.height) > 1 << 16) {
        malformed("bad size");
    }
    return info;
}

// Fills the image's palette from the entries at `palette_offset`; returns where they end.
size_t read_palette(const std::vector<uint8_t>& bytes, const InfoHeader& info, size_t palette_offset, DibImage& image) {
    // With no stored count an indexed picture has a full table, so 4 bits give 1 << 4 = 16
    // entries. For 24 bits a stored count only moves the end of the palette.
    const size_t palette_size =
        info.bit_count == 24 ? info.colours_used : (info.colours_used ? info.colours_used : 1u << info.bit_count);
    if (palette_size > 256 || bytes.size() < palette_offset + 4 * palette_size) {
        malformed("bad palette");
    }
    for (size_t i = 0; i < palette_size && info.bit_count != 24; ++i) {
        const size_t at = palette_offset + 4 * i;
        image.palette.push_back({bytes[at + 2], bytes[at + 1], bytes[at]});
    }
    return palette_offset + 4 * palette_size;
}

// Fills the image's pixels, top row first, from the rows stored at `rows`.
void read_pixels(const std::vector<uint8_t>& bytes, size_t rows, DibImage& image) {
    const int width = image.width;
    const int bit_count = image.bit_count;
    // Rows are padded to four bytes: 5 pixels at 24 bits are 120 bits, and (120 + 31) / 32 * 4 =
    // 16 bytes, the last one padding.
    const size_t stride = (static_cast<size_t>(width) * bit_count + 31) / 32 * 4;
    // The first test keeps the subtraction from wrapping; dividing by the stride avoids a product
    // that could overflow.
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
            // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1
            // by 0.
            const int shift = 8 - bit_count * (x % per_byte + 1);
            const uint8_t index = (row[x / per_byte] >> shift) & ((1 << bit_count) - 1);
            // The palette may hold fewer colours than the bit depth can number, so the index is
            // checked before the lookup.
            if (index >= image.palette.size()) {
                malformed("pixel index beyond the palette");
            }
            image.indices.push_back(index);
            image.pixels.push_back(image.palette[index]);
        }
    }
}

// `header` is where the information header starts; `pixel_offset` where the rows start, or 0
// when they follow the palette directly, as in a resource.
DibImage decode(const std::vector<uint8_t>& bytes, size_t header, size_t pixel_offset) {
    const InfoHeader info = read_info_header(bytes, header);
    DibImage image;
    image.width = info.width;
    image.height = std::abs(info.height);
    image.bit_count = info.bit_count;
    image.bottom_up = info.height > 0;
    const size_t palette_end = read_palette(bytes, info, header + info.size, image);
    read_pixels(bytes, pixel_offset ? pixel_offset : palette_end, image);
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
