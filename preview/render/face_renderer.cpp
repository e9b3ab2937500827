// SPDX-License-Identifier: MIT
#include "face_renderer.h"

#include <algorithm>
#include <cmath>

#include "substitute_host.h"

namespace kestrawing::render {

namespace {

// Paints one gauge's evaluated elements onto a black canvas, in the order they are given. The
// flags of each element and the night option first become a look, which the drawing helpers carry
// down to single pixels, where transparency and dimming are applied. Moving images take their row
// and column offsets from a value's place in its range. Later elements paint over earlier ones, so
// the order of the list decides what stays visible.
Colour scaled(Colour colour, double brightness) {
    if (brightness >= 1.0) return colour;
    auto scale = [&](uint8_t channel) { return static_cast<uint8_t>(std::lround(channel * brightness)); };
    return {scale(colour.red), scale(colour.green), scale(colour.blue)};
}

struct Look {
    bool transparent;
    double brightness;
};

Look look_of(const module::ElementHeader& element, FaceOptions options) {
    // A self-lit element keeps full brightness at night; in daylight the flag makes no difference.
    const bool self_lit = element.image_flags & module::image_bright;
    return {(element.image_flags & module::image_use_transparency) != 0,
            options.night && !self_lit ? night_brightness : 1.0};
}

void put(Picture& canvas, int x, int y, Colour colour, Look look) {
    // Transparency is tested on the colour before dimming. A dark colour that dims to black is
    // therefore still painted, and only pixels that are black in the source let the canvas show
    // through.
    if (!canvas.contains(x, y) || (look.transparent && colour == black)) return;
    canvas.at(x, y) = scaled(colour, look.brightness);
}

void draw_image(Picture& canvas, const Picture& image, module::PixelPoint at, Look look) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) put(canvas, at.x + x, at.y + y, image.at(x, y), look);
}

void draw_moving_image(Picture& canvas, const module::MovingImageElement& element, const host::ElementState& state,
                       const BitmapSet& bitmaps, Look look) {
    const Picture* strip = bitmaps.find(element.common.bitmap_id);
    const Picture* mask = bitmaps.find(element.common.bitmap_id + mask_id_offset);
    // Without both the strip and its window nothing is drawn, since the window sets the size of
    // the visible area.
    if (!strip || !mask) return;
    // A higher value shows lower rows of the strip through the fixed window.
    const int dx = strip_offset(range_fraction(state.x, element.x_min, element.x_max), strip->width, mask->width);
    const int dy = strip_offset(range_fraction(state.y, element.y_min, element.y_max), strip->height, mask->height);
    const module::PixelPoint at = element.common.position;
    for (int y = 0; y < mask->height; ++y) {
        for (int x = 0; x < mask->width; ++x) {
            // Black window pixels hide the strip, and any other colour shows it. The second test
            // matters when the strip is smaller than its window: the offset is then 0 and the
            // window reaches past the strip's edge.
            if (mask->at(x, y) == black || !strip->contains(x + dx, y + dy)) continue;
            put(canvas, at.x + x, at.y + y, strip->at(x + dx, y + dy), look);
        }
    }
}

void draw_string(Picture& canvas, const module::StringElement& element, const host::ElementState& state,
                 const TextRenderer& text, Look look) {
    const module::PixelBox box = {element.common.position.x, element.common.position.y, element.box_size.x,
                                  element.box_size.y};
    const Colour background = record_colour(element.background_colour);
    // A black background under transparency leaves whatever was drawn beneath the text box
    // untouched.
    if (!(look.transparent && background == black))
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x)
                if (canvas.contains(x, y)) canvas.at(x, y) = scaled(background, look.brightness);
    text.draw(canvas, box, state.text, record_colour(element.text_colour), element.font_face, look.brightness);
}

}  // namespace

int strip_offset(double fraction, int strip_size, int window_size) {
    // The offset covers only the part of the strip that does not fit the window. A strip of 100
    // rows behind a window of 40 moves by at most 60, so a fraction of 0.5 gives row 30. A strip
    // no larger than its window stays at 0.
    return static_cast<int>(std::lround(fraction * std::max(0, strip_size - window_size)));
}

double range_fraction(double value, double minimum, double maximum) {
    // Written as a negation so that a NaN bound also ends here. A NaN value would pass through the
    // clamp and leave the later rounding without a usable result.
    if (!(maximum > minimum) || std::isnan(value)) return 0.0;
    return std::clamp((value - minimum) / (maximum - minimum), 0.0, 1.0);
}

Colour record_colour(uint32_t value) {
    // For example 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF; the top byte is ignored.
    return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF),
            static_cast<uint8_t>((value >> 16) & 0xFF)};
}

std::set<int32_t> bitmaps_drawn(module::GaugeHeader& gauge) {
    std::set<int32_t> ids;
    for (const module::ElementHeader* element : host::ElementEvaluator::drawing_order(gauge)) {
        // Strings are drawn with a font, so their bitmap id is not collected. Hidden elements are
        // not filtered out here, although drawing skips them.
        if (element->kind == module::element_kind::string) continue;
        ids.insert(element->bitmap_id);
        if (element->kind == module::element_kind::moving_image) ids.insert(element->bitmap_id + mask_id_offset);
    }
    return ids;
}

Picture render_face(const std::vector<host::ElementState>& elements, const BitmapSet& bitmaps, const TextRenderer& text,
                    FaceOptions options) {
    // The first element is taken as the root, and it sets the canvas size even when it is itself
    // hidden.
    const Picture* root = elements.empty() ? nullptr : bitmaps.find(elements.front().element->bitmap_id);
    Picture canvas = root ? Picture(root->width, root->height)
                          : Picture(host::default_gauge_box.width, host::default_gauge_box.height);
    for (const host::ElementState& state : elements) {
        const module::ElementHeader& element = *state.element;
        if (element.image_flags & module::image_hidden) continue;
        const Look look = look_of(element, options);
        switch (element.kind) {
            case module::element_kind::string:
                // The cast relies on the kind telling the truth: the header must be the start of
                // the larger record that belongs to that kind.
                draw_string(canvas, reinterpret_cast<const module::StringElement&>(element), state, text, look);
                break;
            case module::element_kind::moving_image:
                draw_moving_image(canvas, reinterpret_cast<const module::MovingImageElement&>(element), state, bitmaps,
                                  look);
                break;
            default:
                // Static images, and sliders that never move (both scales are 0 here).
                if (const Picture* image = bitmaps.find(element.bitmap_id))
                    draw_image(canvas, *image, element.position, look);
                break;
        }
    }
    return canvas;
}

}  // namespace kestrawing::render
