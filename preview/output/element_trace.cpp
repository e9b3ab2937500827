// SPDX-License-Identifier: MIT
#include "element_trace.h"

#include <iomanip>

#include "trace_format.h"

namespace kestrawing::output {

// Writes the element states of captured frames as text, and gives the kind names that the JSON
// uses too. The constructor puts the heading on the stream, and each add() then appends one block:
// the frame with its capture names, the gauges with their numbered elements, and the watched
// variables. The stream is only borrowed, so it must be open before construction and outlive the
// object.
const char* element_kind_name(int32_t kind) {
    switch (kind) {
        case module::element_kind::static_image: return "static_image";
        case module::element_kind::needle: return "needle";
        case module::element_kind::string: return "string";
        case module::element_kind::slider: return "slider";
        case module::element_kind::icon: return "icon";
        case module::element_kind::moving_image: return "moving_image";
        case module::element_kind::sprite: return "sprite";
    }
    return "unknown";
}

ElementTrace::ElementTrace(std::ostream& out, const scenario::Scenario& scenario) : out_(out) {
    out_ << "# element states, scenario " << scenario.name << "\n";
}

void ElementTrace::add(const driver::Frame& frame) {
    if (frame.captures.empty()) return;
    out_ << "frame " << frame.index << " t=" << scenario::trace_seconds(frame.time) << " night "
         << (frame.night ? "on" : "off") << " capture";
    for (const auto& name : frame.captures) out_ << ' ' << name;
    out_ << '\n';
    for (const driver::GaugeFrame& gauge : frame.gauges) {
        out_ << "  gauge " << gauge.gauge->name << '\n';
        int number = 0;
        for (const host::ElementState& state : gauge.elements) {
            const module::ElementHeader& element = *state.element;
            // setw holds for one output, but left stays set until right puts it back; without that
            // the next number would be padded on the wrong side. Number 7 and needle give " 7
            // needle" and six spaces, since the longest names have 12 characters.
            out_ << "    " << std::setw(2) << ++number << ' ' << std::left << std::setw(12)
                 << element_kind_name(element.kind) << std::right;
            if (element.bitmap_id != module::no_bitmap)
                out_ << " bitmap " << scenario::hex(static_cast<uint32_t>(element.bitmap_id), 4);
            out_ << " at " << element.position.x << ',' << element.position.y << " flags "
                 << scenario::hex(element.image_flags, 8);
            if (element.kind == module::element_kind::slider || element.kind == module::element_kind::moving_image)
                out_ << " x " << scenario::shortest(state.x) << " y " << scenario::shortest(state.y);
            if (element.kind == module::element_kind::string) out_ << " text " << scenario::trace_quoted(state.text);
            out_ << '\n';
        }
    }
    // A variable without a value is written as unregistered, which keeps it apart from one whose
    // value is 0.
    for (const driver::WatchedValue& watched : frame.watched)
        out_ << "  variable " << watched.name << ' '
             << (watched.value ? scenario::shortest(*watched.value) : std::string("unregistered")) << '\n';
}

}  // namespace kestrawing::output
