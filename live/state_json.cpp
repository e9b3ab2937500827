// SPDX-License-Identifier: MIT
#include "live/state_json.h"

#include "output/element_trace.h"
#include "render/face_renderer.h"
#include "scenario/trace_format.h"

using nlohmann::json;

namespace {

// Turns gauges, their elements and sound calls into the JSON that pages receive. For each element,
// gauge_json() works out its box from the string's own size or from the bitmap's, and spells out
// its flags both as a number and by name. The table of named flags drives the naming, and the mask
// derived from it decides which bits are left to be shown as plain hex.
struct NamedFlag {
    uint32_t bit;
    const char* name;
};

// The order here is the order of the names in the output. A new row is enough to name a flag,
// since named_bits is computed from the table.
constexpr NamedFlag named_flags[] = {
    {image_use_transparency, "transparent"},
    {image_use_erase, "erase"},
    {image_bright, "bright"},
    {image_bilinear_colour, "bilinear"},
    {image_hidden, "hidden"},
};

constexpr uint32_t named_bits = [] {
    uint32_t bits = 0;
    for (const NamedFlag& flag : named_flags) bits |= flag.bit;
    return bits;
}();

// A bitmap that is not in the set leaves the box at its position with width and height 0.
PixelBox box_of(const ElementHeader& element, const BitmapSet& bitmaps) {
    PixelBox box = {element.position.x, element.position.y, 0, 0};
    if (element.kind == element_kind::string) {
        // The cast is valid only because the kind was checked just before.
        const auto& string = reinterpret_cast<const StringElement&>(element);
        box.width = string.box_size.x;
        box.height = string.box_size.y;
        return box;
    }
    // A moving image shows only its window.
    const int32_t id = element.kind == element_kind::moving_image ? element.bitmap_id + mask_id_offset
                                                                   : element.bitmap_id;
    if (const Picture* picture = bitmaps.find(id)) {
        box.width = picture->width;
        box.height = picture->height;
    }
    return box;
}

}  // namespace

json flag_names(uint32_t flags) {
    json names = json::array();
    for (const NamedFlag& flag : named_flags)
        if (flags & flag.bit) names.push_back(flag.name);
    // Gives each set bit without a name an entry of its own, so none goes unseen. After the
    // highest bit the shift leaves 0, which ends the loop after 32 rounds.
    for (uint32_t bit = 1; bit != 0; bit <<= 1)
        if (flags & bit & ~named_bits) names.push_back(hex(bit, 8));
    return names;
}

json gauge_json(const GaugeFrame& gauge, const BitmapSet& bitmaps) {
    json elements = json::array();
    int number = 0;
    // Position, bitmap and flags are read through state.element at the time of this call, while x,
    // y and text come from the recorded state.
    for (const ElementState& state : gauge.elements) {
        const ElementHeader& element = *state.element;
        const PixelBox box = box_of(element, bitmaps);
        json entry = {
            {"number", ++number},
            {"kind", element_kind_name(element.kind)},
            {"bitmap", element.bitmap_id == no_bitmap ? json(nullptr)
                                                      : json(hex(static_cast<uint32_t>(element.bitmap_id), 4))},
            {"position", {element.position.x, element.position.y}},
            {"box", {box.x, box.y, box.width, box.height}},
            {"flags", hex(element.image_flags, 8)},
            {"flag_names", flag_names(element.image_flags)},
        };
        // Values as the trace writes them, so that NaN and infinities read as such.
        if (element.kind == element_kind::slider || element.kind == element_kind::moving_image) {
            entry["x"] = shortest(state.x);
            entry["y"] = shortest(state.y);
        }
        if (element.kind == element_kind::string) entry["text"] = state.text;
        elements.push_back(std::move(entry));
    }
    return {{"name", gauge.gauge->name ? gauge.gauge->name : ""}, {"elements", std::move(elements)}};
}

// A play carries path, loop flag and alias, a stop just the alias, and other operations none of
// them, so a reader has to look at "call" first.
json sound_call_json(const SoundCall& call, size_t index) {
    json entry = {{"index", index}, {"time", call.time}, {"call", sound_operation_name(call.operation)}};
    if (call.operation == SoundOperation::play) {
        entry["path"] = call.path;
        entry["loop"] = call.loop_flag;
    }
    if (call.operation == SoundOperation::play || call.operation == SoundOperation::stop)
        entry["alias"] = call.alias;
    return entry;
}
