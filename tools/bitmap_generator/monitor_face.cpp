// SPDX-License-Identifier: MIT
#include "monitor_face.h"

#include <cmath>

#include "face_geometry.h"
#include "font_renderer.h"
#include "shapes.h"

namespace kestrawing::bitmap_generator {

namespace {

// Paints the instrument from back to front on a floating-point canvas: case, display window,
// labels, then knobs, each covering what lies beneath. The result is rounded to bytes, and the
// dimmed picture is derived from those bytes, not drawn again. Guides, ticks, scale numbers and
// column numbers take their places from the engine_monitor constants, so they move together.
// Pixels that no shape touches stay pure black, so the dark fills use levels that still round
// above zero.
const float centre_x = 200.0f;
const float centre_y = 196.0f;
// Equal to centre_y, so the rim touches row 0; it ends at y = 392, within the 397 rows.
const float rim_radius = 196.0f;
const float face_radius = 186.0f;

// Blue is 4 % stronger for a cool tone. Levels above about 0.96 would push it past 1.0, where the
// byte conversion cuts it off.
Colour grey(float level) { return {level, level, level * 1.04f}; }

// t = 0 gives a and t = 1 gives b. It is not limited here, so a value outside that range goes
// beyond both colours.
Colour mix(Colour a, Colour b, float t) {
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
}

// Columns count from 1, so column 1 is centred half a column width right of column_left.
float column_centre(int column) {
    return engine_monitor::column_left + engine_monitor::column_pitch * (column - 1) +
           engine_monitor::column_width / 2.0f;
}

// Light from the upper left: the metal rim is brighter at the top and darker at the bottom.
void draw_case(Canvas& canvas) {
    auto lit_from_above = [](float x, float y) {
        // 0 is fully lit and 1 fully shaded. The sideways term shifts this by about 0.12 at most:
        // the rim's left edge at mid-height gives 0.5 - 0.1225 = 0.38.
        return std::clamp((y - (centre_y - rim_radius)) / (2 * rim_radius) + (x - centre_x) / 1600, 0.0f, 1.0f);
    };
    fill(canvas, Circle{centre_x, centre_y, rim_radius},
         [&](float x, float y) { return mix(grey(0.66f), grey(0.16f), lit_from_above(x, y)); });
    // The shades run the other way here, dark at the top and light at the bottom, so this band
    // looks like an inward slope.
    fill(canvas, Ring{centre_x, centre_y, face_radius + 2.0f, rim_radius - 2.5f},
         [&](float x, float y) { return mix(grey(0.22f), grey(0.50f), lit_from_above(x, y)); });
    // The face covers all but the outer pixel of this disc, leaving a thin dark outline.
    fill(canvas, Circle{centre_x, centre_y, face_radius + 1.0f}, solid(grey(0.03f)));
    fill(canvas, Circle{centre_x, centre_y, face_radius}, [](float x, float y) {
        // Squaring the distance keeps the middle even: halfway out the mix is only 0.25, a level
        // of 0.165.
        float distance = std::hypot(x - centre_x, y - centre_y) / face_radius;
        return mix(grey(0.18f), grey(0.12f), distance * distance);
    });
}

void draw_display_window(Canvas& canvas) {
    const RoundedBox bezel{84.0f, 56.0f, 320.0f, 322.0f, 24.0f};
    // Inset by 3 on each side with a corner radius 3 smaller, so the border keeps its width round
    // the corners.
    const RoundedBox window{87.0f, 59.0f, 317.0f, 319.0f, 21.0f};
    fill(canvas, bezel, [](float, float y) { return mix(grey(0.03f), grey(0.22f), (y - 56) / 266); });
    // Opaque black: the host must not see through the display.
    fill(canvas, window, solid(grey(0.012f)));

    // Faint guides at the scale marks and one under the bars, behind the bars.
    const Colour guide = grey(0.09f);
    // The ticks below and the scale numbers in draw_labels repeat these three rows; a change here
    // must be made there too.
    for (int row : {engine_monitor::bar_top + 2, (engine_monitor::bar_top + engine_monitor::bar_bottom) / 2,
                    engine_monitor::bar_bottom - 2}) {
        // Dashes two pixels wide every four pixels, from two pixels before the first column to
        // about two past the seventh.
        for (int x = engine_monitor::column_left - 2;
             x < engine_monitor::column_left + 6 * engine_monitor::column_pitch + engine_monitor::column_width + 2;
             x += 4) {
            // The box is one pixel high but centred on the edge between two rows, so row - 1 and
            // row each get half coverage.
            fill(canvas, RoundedBox{float(x), row - 0.5f, x + 2.0f, row + 0.5f, 0.0f}, solid(guide));
        }
    }
    // Scale ticks at both edges of the bar area, and the line that parts bars from readouts.
    const float right_edge =
        engine_monitor::column_left + 6 * engine_monitor::column_pitch + engine_monitor::column_width;
    for (int row : {engine_monitor::bar_top + 2, (engine_monitor::bar_top + engine_monitor::bar_bottom) / 2,
                    engine_monitor::bar_bottom - 2}) {
        fill(canvas, RoundedBox{88.0f, row - 0.5f, 93.0f, row + 0.5f, 0.0f}, solid(grey(0.45f)));
        fill(canvas, RoundedBox{right_edge + 2, row - 0.5f, right_edge + 7, row + 0.5f, 0.0f}, solid(grey(0.45f)));
    }
    // This box starts on a whole row, so row 233 alone is covered, at full strength.
    fill(canvas, RoundedBox{96.0f, 233.0f, 308.0f, 234.0f, 0.0f}, solid(grey(0.16f)));
}

void draw_labels(Canvas& canvas, const std::string& fonts) {
    // The fonts stay open only during this call. A file that cannot be opened throws, which ends
    // the whole drawing.
    const FontRenderer bold(fonts + "/DejaVuSans-Bold.ttf", 15);
    const FontRenderer regular(fonts + "/DejaVuSansCondensed.ttf", 13);
    const FontRenderer small(fonts + "/DejaVuSansCondensed-Bold.ttf", 11);
    const Colour white = grey(0.92f);
    const Colour soft = grey(0.70f);

    regular.draw(canvas, "Norm", 138, 48, soft, Alignment::centre);
    regular.draw(canvas, "P", 266, 48, soft, Alignment::centre);

    // The seventh column gets no number.
    for (int cylinder = 1; cylinder <= 6; ++cylinder) {
        bold.draw(canvas, std::to_string(cylinder), column_centre(cylinder), 90, white, Alignment::centre);
    }

    const int scale_rows[] = {engine_monitor::bar_top + 2, (engine_monitor::bar_top + engine_monitor::bar_bottom) / 2,
                              engine_monitor::bar_bottom - 2};
    const char* scale_texts[] = {"500", "400", "300"};
    for (int i = 0; i < 3; ++i) {
        // The baseline lies four rows below the mark so that the digits sit roughly centred on it;
        // they end at x = 80, just left of the bezel.
        small.draw(canvas, scale_texts[i], 80, scale_rows[i] + 4, soft, Alignment::right);
    }
    regular.draw(canvas, "EGT", 46, 158, white, Alignment::centre);
    regular.draw(canvas, "CHT", 46, 196, white, Alignment::centre);

    regular.draw(canvas, "OIL", 326, 130, white);
    regular.draw(canvas, "%", 326, 176, soft);
    regular.draw(canvas, "Limit", 326, 222, soft);

    regular.draw(canvas, "STEP", 100, 338, white, Alignment::centre);
    regular.draw(canvas, "LeanFind", 298, 342, white, Alignment::centre);
    bold.draw(canvas, "EDM-700", 200, 352, white, Alignment::centre);
}

// A round push button: a dark collar, a knurled ring and a flat cap lit from the upper left.
void draw_knob(Canvas& canvas, float x, float y, float radius) {
    // The discs shrink from here on, so each leaves a band of the one before visible.
    fill(canvas, Circle{x, y, radius + 4.0f}, solid(grey(0.02f)));
    fill(canvas, Circle{x, y, radius + 2.0f}, [x, y](float px, float py) {
        // The angle times 36 gives 36 ridges. A whole number is needed for the pattern to meet
        // itself where atan2 jumps from pi to -pi.
        float ridge = 0.5f + 0.5f * std::cos(std::atan2(py - y, px - x) * 36.0f);
        float light = std::clamp(0.5f - ((px - x) + (py - y)) / 60.0f, 0.0f, 1.0f);
        return grey(0.14f + 0.30f * light + 0.12f * ridge);
    });
    fill(canvas, Circle{x, y, radius - 3.0f}, [x, y, radius](float px, float py) {
        // The shade scales with the button: at radius 20, a point 10 left and 10 up gives 0.5 - 20
        // / 80 = 0.25.
        float t = std::clamp(0.5f + ((px - x) + (py - y)) / (4 * radius), 0.0f, 1.0f);
        return mix(grey(0.62f), grey(0.30f), t);
    });
    // A groove one pixel wide; the radius must exceed 9 for its inner edge to exist.
    fill(canvas, Ring{x, y, radius - 9.0f, radius - 8.0f}, solid(grey(0.36f)));
}

}  // namespace

TrueColourPicture monitor_face_picture(const std::string& font_directory) {
    Canvas canvas(400, 397);
    draw_case(canvas);
    draw_display_window(canvas);
    draw_labels(canvas, font_directory);
    // The button areas of the mouse-area list: step 61..108 x 347..393, lean-find 292..334 x 354..391.
    draw_knob(canvas, 84.5f, 370.5f, 20.0f);
    // With its collar the button has radius 17 + 4 = 21, which spans x = 292 to 334, the full
    // width of its area.
    draw_knob(canvas, 313.0f, 372.5f, 17.0f);

    TrueColourPicture picture{400, 397, {}};
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            Colour colour = canvas.at(x, y);
            auto byte = [](float level) {
                // Limiting comes before the cast so that no level wraps round. The window's 0.012
                // becomes 3, which keeps it opaque.
                return static_cast<uint8_t>(std::lround(std::clamp(level, 0.0f, 1.0f) * 255));
            };
            picture.pixels.push_back({byte(colour.red), byte(colour.green), byte(colour.blue)});
        }
    }
    return picture;
}

// Works on a copy. The factor must not be negative or lift a level above 255, since the result is
// cast to a byte without a limit.
TrueColourPicture dimmed(const TrueColourPicture& picture, float factor) {
    TrueColourPicture result = picture;
    for (PaletteEntry& pixel : result.pixels) {
        bool transparent = pixel.red == 0 && pixel.green == 0 && pixel.blue == 0;
        if (transparent) {
            continue;
        }
        auto darker = [factor](uint8_t level) { return static_cast<uint8_t>(std::lround(level * factor)); };
        pixel = {darker(pixel.red), darker(pixel.green), darker(pixel.blue)};
        // A small factor can round a dark pixel down to black: level 1 at 0.4 gives 0. The lowest
        // grey keeps such a pixel opaque.
        if (pixel.red == 0 && pixel.green == 0 && pixel.blue == 0) {
            pixel = {1, 1, 1};
        }
    }
    return result;
}

}  // namespace kestrawing::bitmap_generator
