// SPDX-License-Identifier: MIT
#include "state_json.h"

#include <algorithm>

#include "element_trace.h"
#include "engine_monitor_update.h"
#include "face_renderer.h"
#include "sound_variable_names.h"
#include "trace_format.h"

namespace kestrawing::live {

using nlohmann::json;

namespace {

// Turns evaluated gauges, sound calls and fixed layout facts into JSON for the page. An
// ElementBoxes scans a set's pictures once for their non-black extents; gauge_json then asks it,
// element by element, for the whole box, the part drawn now and the strip offset, and spells the
// flags through the table here. Stored extents are in a picture's own pixels, and the boxes handed
// out are shifted by the element's position. The sound and page functions use none of this.
struct NamedFlag {
    uint32_t bit;
    const char* name;
};

constexpr NamedFlag named_flags[] = {
    {module::image_use_transparency, "transparent"},
    {module::image_use_erase, "erase"},
    {module::image_bright, "bright"},
    {module::image_bilinear_colour, "bilinear"},
    {module::image_hidden, "hidden"},
};

// Union of the table's bits, so that a flag given a name there stops being listed as hex too.
constexpr uint32_t named_bits = [] {
    uint32_t bits = 0;
    for (const NamedFlag& flag : named_flags) bits |= flag.bit;
    return bits;
}();

}  // namespace

// Named bits come first, in table order, then the others from the lowest up; no flags give an
// empty array, not null.
json flag_names(uint32_t flags) {
    json names = json::array();
    for (const NamedFlag& flag : named_flags)
        if (flags & flag.bit) names.push_back(flag.name);
    // Shifting the top bit out of an unsigned value leaves 0, which ends the loop once bit 31 has
    // been tested.
    for (uint32_t bit = 1; bit != 0; bit <<= 1)
        if (flags & bit & ~named_bits) names.push_back(scenario::hex(bit, 8));
    return names;
}

ElementBoxes::ElementBoxes(const render::BitmapSet& bitmaps) {
    for (int32_t id : bitmaps.ids()) {
        const render::Picture& picture = *bitmaps.find(id);
        // The edges start inverted, so the first non-black pixel sets all four; a wholly black
        // picture leaves right at -1.
        int left = picture.width, top = picture.height, right = -1, bottom = -1;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (!(picture.at(x, y) == render::black)) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        // Both edges are inclusive, hence the + 1: non-black columns 3 to 10 give left 3 and width
        // 8.
        const module::PixelBox drawn =
            right < 0 ? module::PixelBox{0, 0, 0, 0} : module::PixelBox{left, top, right - left + 1, bottom - top + 1};
        extents_[id] = {drawn, picture.width, picture.height};
    }
}

// Null when the set has no such picture. The pointer stays good as long as the object, since only
// the constructor fills the map.
const ElementBoxes::Extent* ElementBoxes::find(int32_t id) const {
    const auto found = extents_.find(id);
    return found == extents_.end() ? nullptr : &found->second;
}

module::PixelBox ElementBoxes::box(const module::ElementHeader& element) const {
    module::PixelBox box = {element.position.x, element.position.y, 0, 0};
    if (element.kind == module::element_kind::string) {
        // The kind is what tells that this header begins a StringElement, so it must be tested
        // before the cast.
        const auto& string = reinterpret_cast<const module::StringElement&>(element);
        box.width = string.box_size.x;
        box.height = string.box_size.y;
        return box;
    }
    // A moving image shows only its window.
    const int32_t id = element.kind == module::element_kind::moving_image ? element.bitmap_id + render::mask_id_offset
                                                                          : element.bitmap_id;
    // Without its picture an element keeps a 0 by 0 box at its position.
    if (const Extent* extent = find(id)) {
        box.width = extent->width;
        box.height = extent->height;
    }
    return box;
}

module::PixelBox ElementBoxes::drawn(const host::ElementState& state) const {
    const module::ElementHeader& element = *state.element;
    const module::PixelBox none = {element.position.x, element.position.y, 0, 0};
    if (element.image_flags & module::image_hidden) return none;
    const module::PixelBox box = this->box(element);
    // Only a transparent image is narrowed to its non-black pixels; a string or an opaque image
    // counts with its whole box.
    if (element.kind == module::element_kind::string || !(element.image_flags & module::image_use_transparency))
        return box;
    // For a moving image this is the strip, while box() took its size from the window picture.
    const Extent* picture = find(element.bitmap_id);
    if (!picture) return none;
    module::PixelBox part = picture->drawn;
    if (element.kind == module::element_kind::moving_image) {
        // The window shows the strip from its offsets on, as the renderer draws it.
        const module::PixelPoint shift = offset(state);
        // From strip pixels to window pixels: with a shift of 30, a part that begins at column 50
        // begins at 20 in the window.
        part.x -= shift.x;
        part.y -= shift.y;
        // Cut to the window: a part at -10, 40 wide, in a window 25 wide runs from 0 to 25. If
        // nothing is left, an edge meets or passes its opposite.
        const int left = std::max(part.x, 0), top = std::max(part.y, 0);
        const int right = std::min(part.x + part.width, box.width), bottom = std::min(part.y + part.height, box.height);
        if (right <= left || bottom <= top) return none;
        part = {left, top, right - left, bottom - top};
    }
    return {box.x + part.x, box.y + part.y, part.width, part.height};
}

module::PixelPoint ElementBoxes::offset(const host::ElementState& state) const {
    const module::ElementHeader& element = *state.element;
    const Extent* strip = find(element.bitmap_id);
    const Extent* window = find(element.bitmap_id + render::mask_id_offset);
    // The kind test also guards the cast below, and both pictures are needed because their sizes
    // go into the offset.
    if (element.kind != module::element_kind::moving_image || !strip || !window) return {0, 0};
    return render::moving_image_offset(reinterpret_cast<const module::MovingImageElement&>(element), state,
                                       {strip->width, strip->height}, {window->width, window->height});
}

json gauge_json(const driver::GaugeFrame& gauge, const ElementBoxes& boxes) {
    json elements = json::array();
    int number = 0;
    for (const host::ElementState& state : gauge.elements) {
        const module::ElementHeader& element = *state.element;
        const module::PixelBox box = boxes.box(element);
        const module::PixelBox drawn = boxes.drawn(state);
        // The JSON library makes an object of a braced list only when each entry is a pair led by
        // a string, so the lists of numbers here become arrays.
        json entry = {
            {"number", ++number},
            {"kind", output::element_kind_name(element.kind)},
            {"bitmap", element.bitmap_id == module::no_bitmap
                           ? json(nullptr)
                           : json(scenario::hex(static_cast<uint32_t>(element.bitmap_id), 4))},
            {"position", {element.position.x, element.position.y}},
            {"box", {box.x, box.y, box.width, box.height}},
            {"drawn", {drawn.x, drawn.y, drawn.width, drawn.height}},
            {"flags", scenario::hex(element.image_flags, 8)},
            {"flag_names", flag_names(element.image_flags)},
        };
        // Values as the trace writes them, so that NaN and infinities read as such.
        if (element.kind == module::element_kind::slider || element.kind == module::element_kind::moving_image) {
            entry["x"] = scenario::shortest(state.x);
            entry["y"] = scenario::shortest(state.y);
        }
        if (element.kind == module::element_kind::moving_image) {
            const module::PixelPoint offset = boxes.offset(state);
            entry["offset"] = {offset.x, offset.y};
        }
        if (element.kind == module::element_kind::string) {
            const auto& string = reinterpret_cast<const module::StringElement&>(element);
            entry["text"] = state.text;
            entry["text_colour"] = scenario::hex(string.text_colour, 8);
            entry["background_colour"] = scenario::hex(string.background_colour, 8);
        }
        elements.push_back(std::move(entry));
    }
    // A null name becomes an empty string, as a string cannot be built from a null pointer.
    return {{"name", gauge.gauge->name ? gauge.gauge->name : ""}, {"elements", std::move(elements)}};
}

json sound_call_json(const host::SoundCall& call, size_t index) {
    json entry = {{"index", index}, {"time", call.time}, {"call", host::sound_operation_name(call.operation)}};
    if (call.operation == host::SoundOperation::play) {
        entry["path"] = call.path;
        entry["loop"] = call.loop_flag;
    }
    // Other operations carry no alias key at all, so a reader must test the call before using it.
    if (call.operation == host::SoundOperation::play || call.operation == host::SoundOperation::stop)
        entry["alias"] = call.alias;
    return entry;
}

// Built at the first call and kept until the program ends, so the reference may be held.
const json& page_setup() {
    static const json setup = [] {
        json monitors = json::array();
        int engine = 0;
        // Engines are numbered from 1 by their place in the gauge list, so reordering that list
        // renumbers them.
        for (const char* gauge : render::preview_gauges) monitors.push_back({{"gauge", gauge}, {"engine", ++engine}});
        const module::PixelBox face = host::default_gauge_box;
        return json{{"monitors", std::move(monitors)},
                    {"face", {{"width", face.width}, {"height", face.height}}},
                    {"channels", sound_bridge::sound_channel_count},
                    {"rankine_offset", engine_monitor::rankine_offset},
                    {"longest_scenario", scenario::max_scenario_seconds}};
    }();
    return setup;
}

}  // namespace kestrawing::live
