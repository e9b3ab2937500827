// SPDX-License-Identifier: MIT
#pragma once
#include <map>

#include <nlohmann/json.hpp>

#include "bitmap_set.h"
#include "scenario_driver.h"
#include "sound_call_log.h"

namespace kestrawing::live {

// The boxes of a gauge's elements on the face: the whole box each covers, and the part of it
// where it draws anything now, so that a point on the face can be told from the element seen
// there. The pictures' drawn parts (their pixels that are not black, which the host draws
// transparent) are found once, not at every frame.
class ElementBoxes {
public:
    explicit ElementBoxes(const render::BitmapSet& bitmaps);
    module::PixelBox box(const module::ElementHeader& element) const;
    // Empty (width 0) where the element draws nothing: hidden, or its picture's drawn part
    // outside its window.
    module::PixelBox drawn(const host::ElementState& state) const;
    // A moving image's strip offset behind its window (0, 0 without its pictures).
    module::PixelPoint offset(const host::ElementState& state) const;

private:
    struct Extent {
        module::PixelBox drawn;  // in the picture's own pixels
        int width, height;
    };
    const Extent* find(int32_t id) const;
    std::map<int32_t, Extent> extents_;
};

// An evaluated gauge as the page and the HTTP interface show it: per element what the element
// trace says (kind, bitmap, position, flags, values, text), the flags' bits by name, the box it
// covers on the face and the part of it it draws, in pixels of the gauge; and what the page's
// face composition needs besides: a moving image's strip offset, a string's colours.
nlohmann::json gauge_json(const driver::GaugeFrame& gauge, const ElementBoxes& boxes);

// "transparent", "erase", "bright", "bilinear", "hidden"; other bits as 0x........
nlohmann::json flag_names(uint32_t flags);

nlohmann::json sound_call_json(const host::SoundCall& call, size_t index);

// What the page needs of the module and the session to lay itself out, so that it types none of
// it: the monitors (gauge and engine), the face's size, the sound channels, the offset of the
// Rankine scale from Fahrenheit and the longest session a saved scenario replays.
const nlohmann::json& page_setup();

}  // namespace kestrawing::live
