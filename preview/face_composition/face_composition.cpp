// SPDX-License-Identifier: MIT
#include "face_composition.h"

#include "atlas_text.h"

namespace kestrawing::face_composition {

namespace {

bool is_black(const uint8_t* pixel) { return pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0; }

struct Look {
    bool transparent;
    double brightness;
};

// Transparency is tested on the colour before dimming, so a nearly black pixel that rounds to 0 at
// night still covers what lies beneath.
void put(Canvas canvas, int32_t x, int32_t y, const uint8_t* colour, Look look) {
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height || (look.transparent && is_black(colour))) return;
    uint8_t* pixel = canvas.rgb + (static_cast<int64_t>(y) * canvas.width + x) * 3;
    for (int channel = 0; channel < 3; ++channel)
        pixel[channel] =
            look.brightness >= 1.0 ? colour[channel] : static_cast<uint8_t>(rounded(colour[channel] * look.brightness));
}

// Does no bounds check: the image must have pixels, and x and y must lie inside it.
const uint8_t* pixel_of(Image image, int32_t x, int32_t y) {
    return image.rgb + (static_cast<int64_t>(y) * image.width + x) * 3;
}

void draw_image(Canvas canvas, const Element& element, Look look) {
    for (int32_t y = 0; y < element.image.height; ++y)
        for (int32_t x = 0; x < element.image.width; ++x)
            put(canvas, element.x + x, element.y + y, pixel_of(element.image, x, y), look);
}

// The window fixes the area drawn and its black pixels mask the strip. Where the strip does not
// reach, the canvas keeps what earlier elements left.
void draw_moving_image(Canvas canvas, const Element& element, Look look) {
    const Image strip = element.image, window = element.window;
    if (!strip.rgb || !window.rgb) return;
    for (int32_t y = 0; y < window.height; ++y) {
        for (int32_t x = 0; x < window.width; ++x) {
            // With offset_x 40, window column 5 shows strip column 45; the element's own position
            // only moves the result on the canvas.
            const int32_t sx = x + element.offset_x, sy = y + element.offset_y;
            if (is_black(pixel_of(window, x, y)) || sx < 0 || sy < 0 || sx >= strip.width || sy >= strip.height)
                continue;
            put(canvas, element.x + x, element.y + y, pixel_of(strip, sx, sy), look);
        }
    }
}

void draw_text(Canvas canvas, const Element& element, Look look) {
    const Box box = {element.x, element.y, element.box_width, element.box_height};
    const uint8_t background[3] = {element.background.red, element.background.green, element.background.blue};
    // The fill comes before the text because glyph edges blend with what is already there. A black
    // background under transparency is left out whole, so put need not test each pixel again. The
    // text colour is not subject to transparency: black text is drawn.
    if (!(look.transparent && is_black(background)))
        for (int32_t y = box.y; y < box.y + box.height; ++y)
            for (int32_t x = box.x; x < box.x + box.width; ++x) put(canvas, x, y, background, {false, look.brightness});
    draw_atlas_text(canvas, box, element.text, element.text_length, element.text_colour, look.brightness);
}

}  // namespace

// Floor plus a test of the remainder needs no maths library: 2.5 gives 3 and 2.4 gives 2. Negative
// halves go up instead, -2.5 to -2, so callers keep to non-negative values.
int32_t rounded(double value) {
    double whole = __builtin_floor(value);
    if (value - whole >= 0.5) whole += 1.0;
    return static_cast<int32_t>(whole);
}

// Looks at the first element even when it is hidden; a later element's picture never sets the
// size.
Size face_size(const Element* elements, int32_t count, Size otherwise) {
    if (count > 0 && elements[0].image.rgb) return {elements[0].image.width, elements[0].image.height};
    return otherwise;
}

void compose(Canvas canvas, const Element* elements, int32_t count, bool night) {
    const int64_t bytes = static_cast<int64_t>(canvas.width) * canvas.height * 3;
    for (int64_t i = 0; i < bytes; ++i) canvas.rgb[i] = 0;
    // Array order is stacking order: later elements cover or blend over earlier ones.
    for (int32_t i = 0; i < count; ++i) {
        const Element& element = elements[i];
        if (!element.shown) continue;
        // Brightness is chosen per element, so a self-lit one keeps its full colours at night
        // beside dimmed neighbours.
        const Look look = {element.transparent, night && !element.self_lit ? night_brightness : 1.0};
        switch (element.kind) {
            case Kind::text: draw_text(canvas, element, look); break;
            case Kind::moving_image: draw_moving_image(canvas, element, look); break;
            case Kind::image:
                // draw_image reads pixels without a null check of its own, unlike
                // draw_moving_image.
                if (element.image.rgb) draw_image(canvas, element, look);
                break;
        }
    }
}

}  // namespace kestrawing::face_composition
