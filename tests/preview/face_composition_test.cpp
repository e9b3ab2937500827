// SPDX-License-Identifier: MIT
// The faces' composition and the live page's module around it, built natively: the module's
// bitmap table and element records as the page writes them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "face_composition.h"
#include "face_composition_wasm.h"
#include "glyph_atlas.h"

using namespace kestrawing::face_composition;

namespace {

// Ties separate this rule from rounding to even: 0.5 must give 1 and 2.5 must give 3, where
// half-to-even gives 0 and 2. Negative values are not tried.
TEST(Rounded, RoundsHalfAwayFromZeroAsLround) {
    for (const double value : {0.0, 0.25, 0.5, 0.4999999999999999, 1.5, 2.5, 22.5, 75 * 0.3, 76.5, 254.49999, 254.5})
        EXPECT_EQ(rounded(value), std::lround(value)) << value;
}

TEST(GlyphAtlas, TheReadoutsBoxesDrawTheirDigitsAtThirtyPixels) {
    const AtlasSize& size = atlas_size_for(75);
    EXPECT_EQ(size.pixel_height, 30);
    EXPECT_GT(size.advance, 0);
    for (char digit = '0'; digit <= '9'; ++digit) {
        // This stops the test before a negative entry can be used as an index into atlas_glyphs
        // below. The cast to uint8_t keeps the table index non-negative where char is signed.
        ASSERT_GE(size.glyph_of[static_cast<uint8_t>(digit)], 0) << digit;
        const AtlasGlyph& glyph = atlas_glyphs[size.glyph_of[static_cast<uint8_t>(digit)]];
        EXPECT_GT(glyph.width * glyph.rows, 0) << digit;
        EXPECT_LE(glyph.rows, 30) << digit;
    }
}

void put_u32(std::string& table, uint32_t value) {
    // Lowest byte first, so 0x10 becomes 10 00 00 00.
    for (int shift = 0; shift < 32; shift += 8) table.push_back(static_cast<char>(value >> shift & 0xFF));
}

// A table entry is a 12-byte head and then three bytes per pixel. The length of rgb is not checked
// against width and height, which lets the cases below build entries that are cut short.
std::string bitmap(uint32_t id, uint32_t width, uint32_t height, const std::string& rgb) {
    std::string table;
    put_u32(table, id);
    put_u32(table, width);
    put_u32(table, height);
    return table + rgb;
}

int32_t take(const std::string& table) {
    uint8_t* at = bitmap_table(static_cast<int32_t>(table.size()));
    // The -2 is this helper's own mark for a size that gets no buffer, kept apart from the -1 of a
    // table that was copied in and then refused.
    if (!at) return -2;
    std::memcpy(at, table.data(), table.size());
    return take_bitmaps(static_cast<int32_t>(table.size()));
}

// One image element at 0, 0 drawing bitmap `id`, as the page writes it.
void write_image(int32_t id, bool bright) {
    int32_t* fields = element_field_buffer();
    // The buffer is shared by the tests, so what an earlier one wrote is cleared first. It also
    // sets the kind in fields[0] to 0, an image.
    std::fill(fields, fields + element_field_count(), 0);
    fields[1] = 1;  // shown
    fields[3] = bright;
    fields[4] = id;
}

// The length 6 is given because the second pixel is all zero bytes, and a plain literal would end
// at the first of them.
const std::string two_pixels = bitmap(0x10, 2, 1, std::string("\xC8\x64\x0A\x00\x00\x00", 6));

TEST(PageModule, TakesAWholeBitmapTableAndRefusesOneCutShort) {
    struct Case {
        const char* what;
        std::string table;
        int32_t taken;
    };
    // Four 2 x 2 pixels need 12 bytes and get 9. For the 0xFFFFFFFF sizes, a product taken in 32
    // bits would wrap to 1 pixel, or 3 bytes, exactly what "abc" supplies, so that case catches an
    // overflowing size check.
    const Case cases[] = {
        {"nothing", "", 0},
        {"one bitmap", two_pixels, 1},
        {"two", two_pixels + bitmap(0x11, 1, 1, "abc"), 2},
        {"a head cut short", two_pixels + std::string(8, '\0'), -1},
        {"pixels cut short", bitmap(0x10, 2, 2, "abcdefghi"), -1},
        {"a size past the table", bitmap(0x10, 0xFFFFFFFF, 0xFFFFFFFF, "abc"), -1},
        {"more than the module takes", std::string(static_cast<size_t>(8 << 20) + 1, '\0'), -2},
    };
    for (const Case& c : cases) EXPECT_EQ(take(c.table), c.taken) << c.what;
}

TEST(PageModule, ComposesTheElementsWrittenIntoOpaqueRgba) {
    ASSERT_EQ(take(two_pixels), 1);
    write_image(0x10, false);
    const uint8_t* day = compose_face(1, 0, 400, 397);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(composed_width(), 2);
    EXPECT_EQ(composed_height(), 1);
    EXPECT_EQ(std::vector<uint8_t>(day, day + 8), (std::vector<uint8_t>{200, 100, 10, 255, 0, 0, 0, 255}));
    const uint8_t* night = compose_face(1, 1, 400, 397);
    EXPECT_EQ(std::vector<uint8_t>(night, night + 4), (std::vector<uint8_t>{60, 30, 3, 255}));
    write_image(0x10, true);
    night = compose_face(1, 1, 400, 397);
    EXPECT_EQ(std::vector<uint8_t>(night, night + 4), (std::vector<uint8_t>{200, 100, 10, 255}));
}

TEST(PageModule, ATableRefusedLeavesNoBitmapBehind) {
    ASSERT_EQ(take(two_pixels), 1);
    // The first entry is whole and only the stray byte after it is bad, yet bitmap 0x10 must be
    // gone as well.
    ASSERT_EQ(take(two_pixels + "x"), -1);
    write_image(0x10, false);
    ASSERT_NE(compose_face(1, 0, 3, 2), nullptr);
    EXPECT_EQ(composed_width(), 3);  // the size given, for a face without its picture
}

TEST(PageModule, RefusesElementsThatDoNotFitItsBuffers) {
    ASSERT_EQ(take(two_pixels), 1);
    write_image(0x10, false);
    EXPECT_EQ(compose_face(element_capacity() + 1, 0, 400, 397), nullptr);
    EXPECT_EQ(compose_face(-1, 0, 400, 397), nullptr);
    int32_t* fields = element_field_buffer();
    fields[0] = 2;  // a text, its bytes past the buffer
    // Three bytes starting two before the end run one byte past it.
    fields[13] = text_buffer_capacity() - 2;
    fields[14] = 3;
    EXPECT_EQ(compose_face(1, 0, 400, 397), nullptr);
    fields[13] = 0;
    fields[14] = -1;
    EXPECT_EQ(compose_face(1, 0, 400, 397), nullptr);
    // Rewriting the record also clears the text kind and the negative length, so the refusals
    // below come from the size alone.
    write_image(0x99, false);  // no such bitmap: the size given, which must fit
    EXPECT_EQ(compose_face(1, 0, 5000, 5000), nullptr);
    EXPECT_EQ(compose_face(1, 0, 0, 397), nullptr);
}

}  // namespace
