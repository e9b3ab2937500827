// SPDX-License-Identifier: MIT
#pragma once
#include "engine_monitor/engine_monitor_state.h"
#include "module/element_records.h"
#include "module/gauge_header.h"

// The monitors' gauge headers, which their elements point back to; the module's gauge registry
// defines them beside the others and lists them in Linkage.
extern GaugeHeader edm700_l_header;
extern GaugeHeader edm700_r_header;

constexpr int selection_mark_count = 7;

// One monitor's elements. The chain, not this order, is what the host draws by.
struct MonitorElements {
    StaticImageElement monitor_background;
    StringElement egt_readout;
    StringElement cht_readout;
    SliderElement selection_marks[selection_mark_count];
    MovingImageElement egt_bars[cylinder_count];
    MovingImageElement pressure_bar;
    MovingImageElement cht_marks[cylinder_count];
    SliderElement lean_find_annunciator;
};

constexpr int monitor_element_count = 24;

struct MonitorTree {
    MonitorElements elements;
    // Each element's next-element list: the one element after it, then the end.
    ElementHeader* next_lists[monitor_element_count - 1][2];
    ElementHeader* root_list[2];
};

extern MonitorTree monitor_trees[engine_count];
