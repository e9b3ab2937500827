// SPDX-License-Identifier: MIT
#include "bitmap_table.h"

namespace kestrawing::live {

namespace {

void put_u32(std::string& table, uint32_t value) {
    // Shifting gives the same byte order on any machine: 400 (0x190) goes out as 90 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) table.push_back(static_cast<char>(value >> shift & 0xFF));
}

}  // namespace

std::string bitmap_table(const render::BitmapSet& bitmaps) {
    std::string table;
    for (const int32_t id : bitmaps.ids()) {
        // The id comes from this same set, so the lookup is dereferenced unchecked.
        const render::Picture& picture = *bitmaps.find(id);
        put_u32(table, static_cast<uint32_t>(id));
        put_u32(table, static_cast<uint32_t>(picture.width));
        put_u32(table, static_cast<uint32_t>(picture.height));
        // No padding or pixel count is written: a reader finds the next bitmap width * height * 3
        // bytes on, so `pixels` must hold exactly width * height colours.
        for (const render::Colour& colour : picture.pixels) {
            table.push_back(static_cast<char>(colour.red));
            table.push_back(static_cast<char>(colour.green));
            table.push_back(static_cast<char>(colour.blue));
        }
    }
    return table;
}

}  // namespace kestrawing::live
