// SPDX-License-Identifier: MIT
#pragma once
#include "element_records.h"
#include "engine_monitor_state.h"
#include "gauge_header.h"

namespace kestrawing::engine_monitor {

// The monitors' gauge headers, which their elements point back to (monitor_gauge_headers.cpp);
// the module's gauge registry lists them in Linkage.
extern module::GaugeHeader edm700_l_header;
extern module::GaugeHeader edm700_r_header;

constexpr int selection_mark_count = 7;

// One monitor's elements. The chain, not this order, is what the host draws by.
struct MonitorElements {
    module::StaticImageElement monitor_background;
    module::StringElement egt_readout;
    module::StringElement cht_readout;
    module::SliderElement selection_marks[selection_mark_count];
    module::MovingImageElement egt_bars[cylinder_count];
    module::MovingImageElement pressure_bar;
    module::MovingImageElement cht_marks[cylinder_count];
    module::SliderElement lean_find_annunciator;
};

constexpr int monitor_element_count = 24;

struct MonitorTree {
    MonitorElements elements;
    // Each element's next-element list: the one element after it, then the end.
    module::ElementHeader* next_lists[monitor_element_count - 1][2];
    module::ElementHeader* root_list[2];
};

extern MonitorTree monitor_trees[engine_count];

}  // namespace kestrawing::engine_monitor
