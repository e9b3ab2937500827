// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "face_renderer.h"

using namespace kestrawing::render;
using namespace kestrawing::host;

namespace {

constexpr Colour grey = {50, 50, 50};
constexpr Colour yellow = {250, 220, 0};
constexpr Colour red = {230, 20, 20};
constexpr Colour window = {1, 1, 1};

constexpr int32_t face_id = 0x10;
constexpr int32_t bar_id = 0x20;   // its window is 0x21
constexpr int32_t dash_id = 0x30;  // its window is 0x31
constexpr int32_t dot_id = 0x40;

// The usual flags of a drawn element. Tests add the hidden or bright bit to them, or mask the
// transparency bit out.
constexpr uint32_t drawn = kestrawing::module::image_use_transparency | kestrawing::module::image_use_erase |
                           kestrawing::module::image_bilinear_colour;

// A strip of 4 x 20 seen through a 5 x 6 window, so the strip moves by up to 14 rows: like the
// monitors' 24 x 236 strips behind their 25 x 106 windows, small enough to count by hand.
constexpr int strip_height = 20;
constexpr int window_height = 6;

// Rows 0 to 9 keep the picture's initial colour, which has to be black for the transparency flag
// to let the face show through an empty bar.
Picture bar_strip() {
    Picture strip(4, strip_height);
    for (int y = 10; y < strip_height; ++y)
        for (int x = 0; x < 4; ++x) strip.at(x, y) = yellow;
    return strip;
}

Picture dash_strip() {
    Picture strip(4, strip_height);
    for (int x = 0; x < 4; ++x) strip.at(x, 9) = red;
    return strip;
}

// An element's header as the module fills it: its kind, bitmap, position and image flags.
kestrawing::module::ElementHeader header(int32_t kind, int32_t bitmap, kestrawing::module::PixelPoint at,
                                         uint32_t flags) {
    // Zeroed first, so header fields not set here hold no stray values.
    kestrawing::module::ElementHeader common{};
    common.kind = kind;
    common.bitmap_id = bitmap;
    common.position = at;
    common.image_flags = flags;
    return common;
}

// GoogleTest builds a new fixture for each test, so a test may add a bitmap under an id already in
// use to replace it without affecting the others. A moving image finds its window under the
// strip's id plus one.
struct Fixture : ::testing::Test {
    Fixture() {
        bitmaps.add(face_id, Picture(40, 30, grey));
        bitmaps.add(bar_id, bar_strip());
        bitmaps.add(bar_id + 1, Picture(5, window_height, window));
        bitmaps.add(dash_id, dash_strip());
        bitmaps.add(dash_id + 1, Picture(5, window_height, window));
        Picture dot(3, 3, yellow);
        dot.at(0, 0) = black;  // a corner the transparency flag must leave out
        bitmaps.add(dot_id, dot);
        background.common = header(kestrawing::module::element_kind::static_image, face_id, {0, 0}, drawn);
    }

    kestrawing::module::MovingImageElement moving(int32_t bitmap, kestrawing::module::PixelPoint at, double y_max,
                                                  uint32_t flags = drawn) {
        // Fields not set here stay zero, so the value range starts at 0 and y_max is its top. The
        // caller has to keep the returned element in a variable, because ElementState holds only a
        // pointer to its header.
        kestrawing::module::MovingImageElement element{};
        element.common = header(kestrawing::module::element_kind::moving_image, bitmap, at, flags);
        element.y_max = y_max;
        return element;
    }

    kestrawing::module::SliderElement slider(kestrawing::module::PixelPoint at, uint32_t flags = drawn) {
        // No travel is set, so with value 0 the dot is drawn exactly at its position.
        kestrawing::module::SliderElement element{};
        element.common = header(kestrawing::module::element_kind::slider, dot_id, at, flags);
        return element;
    }

    kestrawing::module::StringElement readout(kestrawing::module::PixelBox box, uint32_t flags = drawn) {
        kestrawing::module::StringElement element{};
        element.common =
            header(kestrawing::module::element_kind::string, kestrawing::module::no_bitmap, {box.x, box.y}, flags);
        // The box's corner went into the header as the position, so only its size is stored here.
        element.box_size = {box.width, box.height};
        element.text_colour = 0x0080FFFF;
        std::strcpy(element.font_face, "Quartz");
        return element;
    }

    Picture draw(std::vector<ElementState> elements, bool night = false) {
        // The face goes in front of the caller's elements because the chain is painted in order;
        // added last, it would cover them. The list is taken by value, so a test can pass the same
        // one for day and night.
        elements.insert(elements.begin(), ElementState{&background.common, 0, 0, {}});
        return render_face(elements, bitmaps, {night});
    }

    // Rows of the window's first column that show a colour, counted from the window's top.
    static std::vector<int> rows_of(const Picture& face, kestrawing::module::PixelPoint window_at, Colour colour) {
        std::vector<int> rows;
        for (int r = 0; r < window_height; ++r)
            if (face.at(window_at.x, window_at.y + r) == colour) rows.push_back(r);
        return rows;
    }

    BitmapSet bitmaps;
    kestrawing::module::StaticImageElement background{};
};

using FaceRendering = Fixture;

TEST_F(FaceRendering, BarFillsFromTheBottomAsItsValueRises) {
    struct Case {
        double value;
        int lit_rows;
    };
    // Value v of 0..1400 moves the strip by round(v / 100) rows; yellow starts at strip row 10.
    const Case cases[] = {{0, 0}, {400, 0}, {500, 1}, {700, 3}, {1000, 6}, {1400, 6}, {3000, 6}, {-200, 0}};
    for (const Case& c : cases) {
        kestrawing::module::MovingImageElement bar = moving(bar_id, {10, 5}, 1400);
        const Picture face = draw({{&bar.common, 0, c.value, {}}});
        std::vector<int> expected;
        // The lit rows are the lowest ones. Value 700 moves the strip by 7, so the window shows
        // strip rows 7 to 12; yellow rows 10 to 12 land on window rows 3, 4 and 5. Value 3000 is
        // held at the full 14 rows.
        for (int r = window_height - c.lit_rows; r < window_height; ++r) expected.push_back(r);
        EXPECT_EQ(rows_of(face, {10, 5}, yellow), expected) << "value " << c.value;
    }
}

TEST_F(FaceRendering, CylinderHeadDashClimbsWithItsValue) {
    struct Case {
        double value;
        std::vector<int> rows;
    };
    // The red strip row 9 shows at window row 9 - offset, offset = round(14 * value / 1400).
    const Case cases[] = {{0, {}}, {400, {5}}, {900, {0}}, {1400, {}}};
    for (const Case& c : cases) {
        kestrawing::module::MovingImageElement dash = moving(dash_id, {20, 5}, 1400);
        const Picture face = draw({{&dash.common, 0, c.value, {}}});
        EXPECT_EQ(rows_of(face, {20, 5}, red), c.rows) << "value " << c.value;
    }
}

TEST_F(FaceRendering, BlackIsTransparentOnlyUnderTheTransparencyFlag) {
    // At value 0 the window shows strip rows 0 to 5, all black, so the face's grey must come
    // through.
    kestrawing::module::MovingImageElement empty_bar = moving(bar_id, {10, 5}, 1400);
    kestrawing::module::SliderElement dot = slider({30, 20});
    Picture face = draw({{&empty_bar.common, 0, 0, {}}, {&dot.common, 0, 0, {}}});
    EXPECT_EQ(face.at(10, 5), grey);
    EXPECT_EQ(face.at(30, 20), grey);
    EXPECT_EQ(face.at(31, 20), yellow);

    kestrawing::module::SliderElement opaque_dot =
        slider({30, 20}, drawn & ~kestrawing::module::image_use_transparency);
    face = draw({{&opaque_dot.common, 0, 0, {}}});
    EXPECT_EQ(face.at(30, 20), black);
}

TEST_F(FaceRendering, WindowShowsTheStripOnlyWhereItsMaskIsNotBlack) {
    Picture mask(5, window_height, window);
    // Window column 1, row 5 is face pixel 11, 10 for a window at 10, 5. At full value the strip
    // is yellow there, so only the mask can keep it grey.
    mask.at(1, 5) = black;
    bitmaps.add(bar_id + 1, mask);
    kestrawing::module::MovingImageElement bar = moving(bar_id, {10, 5}, 1400);
    const Picture face = draw({{&bar.common, 0, 1400, {}}});
    EXPECT_EQ(face.at(10, 10), yellow);
    EXPECT_EQ(face.at(11, 10), grey);
    EXPECT_EQ(face.at(14, 10), grey);  // the window is one column wider than the strip
}

TEST_F(FaceRendering, HiddenElementsAreNotDrawn) {
    kestrawing::module::MovingImageElement bar =
        moving(bar_id, {10, 5}, 1400, drawn | kestrawing::module::image_hidden);
    // Bright is set as well, to check that being self-lit does not bring a hidden element back.
    kestrawing::module::SliderElement dot =
        slider({30, 20}, drawn | kestrawing::module::image_hidden | kestrawing::module::image_bright);
    const Picture face = draw({{&bar.common, 0, 1400, {}}, {&dot.common, 0, 0, {}}});
    EXPECT_EQ(rows_of(face, {10, 5}, yellow), std::vector<int>{});
    EXPECT_EQ(face.at(31, 21), grey);
}

TEST_F(FaceRendering, LaterElementsInTheChainLieOverEarlierOnes) {
    kestrawing::module::MovingImageElement bar = moving(bar_id, {10, 5}, 1400);
    // Solid red, because the fixture's dot has a transparent corner at 0, 0, the very pixel
    // compared below.
    Picture dot_picture(3, 3, red);
    bitmaps.add(dot_id, dot_picture);
    kestrawing::module::SliderElement dot = slider({10, 9});
    const Picture face = draw({{&bar.common, 0, 1400, {}}, {&dot.common, 0, 0, {}}});
    EXPECT_EQ(face.at(10, 8), yellow);
    EXPECT_EQ(face.at(10, 9), red);
}

TEST_F(FaceRendering, NightDimsElementsThatAreNotSelfLit) {
    kestrawing::module::MovingImageElement plain_bar = moving(bar_id, {10, 5}, 1400);
    kestrawing::module::MovingImageElement lit_bar =
        moving(bar_id, {20, 5}, 1400, drawn | kestrawing::module::image_bright);
    // Both bars show the same strip at the same value and differ only in the bright flag, so a
    // difference at night comes from that flag. Dimming keeps 0.3 of each channel: 250, 220, 0
    // becomes 75, 66, 0, and the face's 50 becomes 15.
    const std::vector<ElementState> elements = {{&plain_bar.common, 0, 1400, {}}, {&lit_bar.common, 0, 1400, {}}};
    const Picture day = draw(elements);
    const Picture night = draw(elements, true);
    EXPECT_EQ(day.at(10, 10), yellow);
    EXPECT_EQ(night.at(10, 10), (Colour{75, 66, 0}));
    EXPECT_EQ(night.at(20, 10), yellow);
    EXPECT_EQ(night.at(0, 0), (Colour{15, 15, 15}));  // the face itself is not self-lit
}

// The brightest pixel of a box and how many pixels in it differ from the face.
struct Ink {
    Colour brightest;
    int pixels = 0;
};

Ink ink_in(const Picture& face, kestrawing::module::PixelBox box) {
    Ink ink;
    // Starts below zero so that even a black pixel, whose sum is 0, is taken as the brightest
    // found so far.
    int best = -1;
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            const Colour c = face.at(x, y);
            // Only the daytime face colour counts as background. On a night picture the face is
            // dimmed to 15, 15, 15, so every pixel of it would count as ink.
            if (c == grey) continue;
            ++ink.pixels;
            if (c.red + c.green + c.blue > best) {
                best = c.red + c.green + c.blue;
                ink.brightest = c;
            }
        }
    }
    return ink;
}

TEST_F(FaceRendering, ReadoutDrawsItsDigitsInTheRecordsColourInsideItsBox) {
    // The fixture's 40 x 30 face is too small for this box, which reaches to 160, 65.
    bitmaps.add(face_id, Picture(200, 80, grey));
    const kestrawing::module::PixelBox box = {10, 5, 150, 60};
    kestrawing::module::StringElement element = readout(box, drawn | kestrawing::module::image_bright);
    const Picture face = draw({{&element.common, 0, 0, "1450"}});
    const Ink inside = ink_in(face, box);
    EXPECT_GT(inside.pixels, 200);
    EXPECT_EQ(inside.brightest, (Colour{255, 255, 128}));  // text colour 0x0080FFFF
    // The same count over the whole face as in the box means that no pixel outside the box was
    // touched.
    EXPECT_EQ(ink_in(face, {0, 0, 200, 80}).pixels, inside.pixels);
    // Self-lit, so night leaves it at full intensity.
    const Picture night = draw({{&element.common, 0, 0, "1450"}}, true);
    // Only the brightest colour is compared here, as the pixel count would include the dimmed
    // face.
    EXPECT_EQ(ink_in(night, box).brightest, (Colour{255, 255, 128}));
}

TEST_F(FaceRendering, ReadoutShowsNothingWhenHiddenOrBlank) {
    bitmaps.add(face_id, Picture(200, 80, grey));
    const kestrawing::module::PixelBox box = {10, 5, 150, 60};
    kestrawing::module::StringElement hidden =
        readout(box, drawn | kestrawing::module::image_hidden | kestrawing::module::image_bright);
    kestrawing::module::StringElement blank = readout(box);
    EXPECT_EQ(ink_in(draw({{&hidden.common, 0, 0, "1450"}}), box).pixels, 0);
    // Spaces must leave the face untouched, not paint a background over the box.
    EXPECT_EQ(ink_in(draw({{&blank.common, 0, 0, "    "}}), box).pixels, 0);
}

TEST_F(FaceRendering, ReadoutTextIsClippedToItsBox) {
    bitmaps.add(face_id, Picture(200, 80, grey));
    const kestrawing::module::PixelBox narrow = {10, 5, 30, 60};
    kestrawing::module::StringElement element = readout(narrow);
    const Picture face = draw({{&element.common, 0, 0, "8888"}});
    const Ink inside = ink_in(face, narrow);
    // Without this check, a readout that drew nothing would pass the comparison below with zero on
    // both sides.
    EXPECT_GT(inside.pixels, 0);
    EXPECT_EQ(ink_in(face, {0, 0, 200, 80}).pixels, inside.pixels);
}

TEST_F(FaceRendering, SpacesKeepTheDigitsColumns) {
    bitmaps.add(face_id, Picture(200, 80, grey));
    kestrawing::module::StringElement element = readout({10, 5, 180, 60});
    const Picture padded = draw({{&element.common, 0, 0, "  60"}});
    const Picture full = draw({{&element.common, 0, 0, "1060"}});
    const Picture lead = draw({{&element.common, 0, 0, "10"}});
    // "  60" is "1060" without the first two digits, in the same places.
    int differing = 0;
    // Where "10" left ink, the padded picture must show bare face; elsewhere it must match "1060".
    // Mismatches are summed so that a shift gives one failure instead of thousands.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 200; ++x) differing += !(padded.at(x, y) == (lead.at(x, y) == grey ? full.at(x, y) : grey));
    EXPECT_EQ(differing, 0);
    // Guards against blank pictures, which would agree with each other everywhere.
    EXPECT_GT(ink_in(padded, {10, 5, 180, 60}).pixels, 100);
}

TEST(RangeFraction, PlacesValuesInTheRangeAndClampsOutsideIt) {
    struct Case {
        double value, minimum, maximum, fraction;
    };
    // 390 lies 110 into a range of 220, hence 0.5. The range 0..0 has no width to divide by and
    // must give 0, and so must NAN, which compares false with both ends and would slip through a
    // plain clamp.
    const Case cases[] = {{0, 0, 1900, 0},      {950, 0, 1900, 0.5}, {2500, 0, 1900, 1}, {-5, 0, 1900, 0},
                          {390, 280, 500, 0.5}, {100, 280, 500, 0},  {5, 0, 0, 0},       {NAN, 0, 70, 0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(range_fraction(c.value, c.minimum, c.maximum), c.fraction)
            << c.value << " in " << c.minimum << ".." << c.maximum;
}

TEST(RecordColour, RedIsTheLowestByte) {
    EXPECT_EQ(record_colour(0x0080FFFF), (Colour{255, 255, 128}));
    // Three different bytes show a swapped order, which the equal red and green of the first
    // colour would hide: 0x56 is the lowest and so red, 0x12 is blue.
    EXPECT_EQ(record_colour(0x00123456), (Colour{0x56, 0x34, 0x12}));
}

}  // namespace
