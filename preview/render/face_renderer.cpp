// SPDX-License-Identifier: MIT
#include "face_renderer.h"

#include <algorithm>
#include <cmath>

#include "substitute_host.h"

namespace kestrawing::render {

namespace {

// The composition reads and writes pixels as bytes, three to a pixel.
static_assert(sizeof(Colour) == 3 && alignof(Colour) == 1);

// The result borrows the picture's pixel memory, so the picture must stay alive and unresized
// while the image is in use. A null picture gives an image without pixels.
face_composition::Image image_of(const Picture* picture) {
    if (!picture) return {};
    return {picture->width, picture->height, reinterpret_cast<const uint8_t*>(picture->pixels.data())};
}

face_composition::Kind kind_of(int32_t kind) {
    switch (kind) {
        case module::element_kind::string: return face_composition::Kind::text;
        case module::element_kind::moving_image: return face_composition::Kind::moving_image;
        // Static images, and sliders that never move (both scales are 0 here).
        default: return face_composition::Kind::image;
    }
}

}  // namespace

// The strip can travel only by the part that does not fit the window. A strip of 300 seen through
// a window of 100 has 200 to travel, so fraction 0.5 gives 100 and fraction 1 gives 200, which
// shows the last rows, 200 to 299. A strip no longer than its window stays at 0.
int strip_offset(double fraction, int strip_size, int window_size) {
    return static_cast<int>(std::lround(fraction * std::max(0, strip_size - window_size)));
}

// The negated comparison also catches limits that are NaN, which a plain "maximum <= minimum"
// would let through. A NaN value is caught as well, because clamp would return it unchanged and
// strip_offset would then round it. In a range of 10 to 50, 30 gives 0.5 and 70 gives 1.
double range_fraction(double value, double minimum, double maximum) {
    if (!(maximum > minimum) || std::isnan(value)) return 0.0;
    return std::clamp((value - minimum) / (maximum - minimum), 0.0, 1.0);
}

// The two axes are independent. An axis whose limits are equal gets fraction 0, so the strip does
// not move along it.
module::PixelPoint moving_image_offset(const module::MovingImageElement& element, const host::ElementState& state,
                                       face_composition::Size strip, face_composition::Size window) {
    return {strip_offset(range_fraction(state.x, element.x_min, element.x_max), strip.width, window.width),
            strip_offset(range_fraction(state.y, element.y_min, element.y_max), strip.height, window.height)};
}

Colour record_colour(uint32_t value) {
    const face_composition::Colour colour = face_composition::record_colour(value);
    return {colour.red, colour.green, colour.blue};
}

// Has to name the same ids that composed_elements looks up, because check_bitmaps_cover relies on
// it to find gaps before a face is drawn. Hidden elements are included, since their flag is not
// looked at here.
std::set<int32_t> bitmaps_drawn(module::GaugeHeader& gauge) {
    std::set<int32_t> ids;
    for (const module::ElementHeader* element : host::ElementEvaluator::drawing_order(gauge)) {
        if (element->kind == module::element_kind::string) continue;
        ids.insert(element->bitmap_id);
        // A moving image with bitmap 0x1000 also needs its window, 0x1001.
        if (element->kind == module::element_kind::moving_image) ids.insert(element->bitmap_id + mask_id_offset);
    }
    return ids;
}

// Translates each evaluated element into the composition's own record, keeping the order. Only
// pointers to texts and pixels are stored, so nothing large is copied.
std::vector<face_composition::Element> composed_elements(const std::vector<host::ElementState>& elements,
                                                         const BitmapSet& bitmaps) {
    std::vector<face_composition::Element> composed;
    composed.reserve(elements.size());
    for (const host::ElementState& state : elements) {
        const module::ElementHeader& header = *state.element;
        face_composition::Element element;
        element.kind = kind_of(header.kind);
        element.shown = !(header.image_flags & module::image_hidden);
        element.transparent = header.image_flags & module::image_use_transparency;
        element.self_lit = header.image_flags & module::image_bright;
        element.x = header.position.x;
        element.y = header.position.y;
        if (element.kind == face_composition::Kind::text) {
            // The kind decides which larger record the header belongs to, so this cast is valid
            // only inside the text branch; the moving image cast below depends on its own kind
            // check in the same way.
            const auto& string = reinterpret_cast<const module::StringElement&>(header);
            element.box_width = string.box_size.x;
            element.box_height = string.box_size.y;
            element.text_colour = face_composition::record_colour(string.text_colour);
            element.background = face_composition::record_colour(string.background_colour);
            element.text = state.text.data();
            // The length goes along with the pointer, so the text's end does not depend on a
            // terminator.
            element.text_length = static_cast<int32_t>(state.text.size());
        } else {
            // A bitmap that is not in the set is no error here: the element is still added, with
            // an empty image.
            const Picture* picture = bitmaps.find(header.bitmap_id);
            element.image = image_of(picture);
            if (element.kind == face_composition::Kind::moving_image) {
                const Picture* window = bitmaps.find(header.bitmap_id + mask_id_offset);
                element.window = image_of(window);
                // The offset depends on the sizes of both strip and window, so without either one
                // it keeps its default.
                if (picture && window) {
                    const module::PixelPoint offset =
                        moving_image_offset(reinterpret_cast<const module::MovingImageElement&>(header), state,
                                            {picture->width, picture->height}, {window->width, window->height});
                    element.offset_x = offset.x;
                    element.offset_y = offset.y;
                }
            }
        }
        composed.push_back(element);
    }
    return composed;
}

// The elements are translated first because the face's size is worked out from them, and the
// canvas can be made only once that size is known.
Picture render_face(const std::vector<host::ElementState>& elements, const BitmapSet& bitmaps, FaceOptions options) {
    const std::vector<face_composition::Element> composed = composed_elements(elements, bitmaps);
    const face_composition::Size size =
        face_composition::face_size(composed.data(), static_cast<int32_t>(composed.size()),
                                    {host::default_gauge_box.width, host::default_gauge_box.height});
    // The canvas starts out black, so whatever no element covers stays black.
    Picture canvas(size.width, size.height);
    // The composition writes straight into the canvas's pixels through this pointer.
    face_composition::compose({canvas.width, canvas.height, reinterpret_cast<uint8_t*>(canvas.pixels.data())},
                              composed.data(), static_cast<int32_t>(composed.size()), options.night);
    return canvas;
}

}  // namespace kestrawing::render
