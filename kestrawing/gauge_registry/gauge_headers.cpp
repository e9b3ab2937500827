// SPDX-License-Identifier: MIT
#include "gauge_registry/gauge_headers.h"

#include "engine_monitor/element_tree.h"
#include "engine_monitor/engine_monitor_update.h"
#include "engine_monitor/monitor_controls.h"
#include "sound_bridge/sound_gauge.h"

// Defines the headers of the sound gauge and the two engine monitors. The sound gauge passes no
// mouse areas; the monitors differ only in name and engine index, which must agree across tree,
// mouse areas and update callback.
GaugeHeader sound_gauge_header =
    gauge_header("Kestrawing_XMLSound", sound_gauge_element_list, nullptr, sound_gauge_callback);
GaugeHeader edm700_l_header = gauge_header("EDM700_L", monitor_trees[engine_1].root_list,
                                           monitor_mouse_areas[engine_1].data(), engine_monitor_update<engine_1>);
GaugeHeader edm700_r_header = gauge_header("EDM700_R", monitor_trees[engine_2].root_list,
                                           monitor_mouse_areas[engine_2].data(), engine_monitor_update<engine_2>);
