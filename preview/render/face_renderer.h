// SPDX-License-Identifier: MIT
#pragma once
#include <set>
#include <vector>

#include "bitmap_set.h"
#include "element_evaluation.h"
#include "face_composition.h"
#include "picture.h"

namespace kestrawing::render {

// Draws one evaluated gauge the way the design relies on the panel host drawing it: elements in
// chain order, hidden ones skipped, black transparent under image_use_transparency, moving
// images' strips seen through their masks, texts in their boxes. At night every element that is
// not self-lit is dimmed. The drawing itself is the faces' composition, which the live page runs
// too.
struct FaceOptions {
    bool night = false;
};

constexpr double night_brightness = face_composition::night_brightness;
// A moving image's window is the bitmap one id above its picture.
constexpr int32_t mask_id_offset = face_composition::mask_id_offset;

// The gauges whose faces the bench draws and the live page shows.
inline const char* const preview_gauges[] = {"EDM700_L", "EDM700_R"};

// The picture takes the size of the root element's bitmap, or of the monitors' face without one.
Picture render_face(const std::vector<host::ElementState>& elements, const BitmapSet& bitmaps, FaceOptions options);

// The elements as the composition draws them, their pictures found in `bitmaps`; they point into
// `elements` and `bitmaps`, which must outlive them.
std::vector<face_composition::Element> composed_elements(const std::vector<host::ElementState>& elements,
                                                         const BitmapSet& bitmaps);

// The bitmaps render_face draws a gauge's elements from: each element's own, and the window
// of every moving image.
std::set<int32_t> bitmaps_drawn(module::GaugeHeader& gauge);

// Where a value lies in an axis range, clamped to 0..1; 0 for an empty range.
double range_fraction(double value, double minimum, double maximum);

// The first strip row or column a moving image's window shows at `fraction` of its range.
int strip_offset(double fraction, int strip_size, int window_size);

// The strip's first column and row a moving image's window shows now: a higher value shows
// lower rows of the strip through the fixed window.
module::PixelPoint moving_image_offset(const module::MovingImageElement& element, const host::ElementState& state,
                                       face_composition::Size strip, face_composition::Size window);

Colour record_colour(uint32_t value);  // red in the lowest byte

}  // namespace kestrawing::render
