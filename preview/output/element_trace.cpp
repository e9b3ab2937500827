// SPDX-License-Identifier: MIT
#include "output/element_trace.h"

#include <iomanip>

#include "scenario/trace_format.h"

namespace kestrawing::bench {

const char* element_kind_name(int32_t kind) {
    switch (kind) {
        case element_kind::static_image: return "static_image";
        case element_kind::needle: return "needle";
        case element_kind::string: return "string";
        case element_kind::slider: return "slider";
        case element_kind::icon: return "icon";
        case element_kind::moving_image: return "moving_image";
        case element_kind::sprite: return "sprite";
    }
    return "unknown";
}

ElementTrace::ElementTrace(std::ostream& out, const Scenario& scenario) : out_(out) {
    out_ << "# element states, scenario " << scenario.name << "\n";
}

void ElementTrace::add(const Frame& frame) {
    if (frame.captures.empty()) return;
    out_ << "frame " << frame.index << " t=" << seconds(frame.time) << " night " << (frame.night ? "on" : "off")
         << " capture";
    for (const auto& name : frame.captures) out_ << ' ' << name;
    out_ << '\n';
    for (const GaugeFrame& gauge : frame.gauges) {
        out_ << "  gauge " << gauge.gauge->name << '\n';
        int number = 0;
        for (const host::ElementState& state : gauge.elements) {
            const ElementHeader& element = *state.element;
            out_ << "    " << std::setw(2) << ++number << ' ' << std::left << std::setw(12)
                 << element_kind_name(element.kind) << std::right;
            if (element.bitmap_id != no_bitmap) out_ << " bitmap " << hex(static_cast<uint32_t>(element.bitmap_id), 4);
            out_ << " at " << element.position.x << ',' << element.position.y << " flags "
                 << hex(element.image_flags, 8);
            if (element.kind == element_kind::slider || element.kind == element_kind::moving_image)
                out_ << " x " << shortest(state.x) << " y " << shortest(state.y);
            if (element.kind == element_kind::string) out_ << " text " << quoted(state.text);
            out_ << '\n';
        }
    }
    for (const WatchedValue& watched : frame.watched)
        out_ << "  variable " << watched.name << ' '
             << (watched.value ? shortest(*watched.value) : std::string("unregistered")) << '\n';
}

}  // namespace kestrawing::bench
