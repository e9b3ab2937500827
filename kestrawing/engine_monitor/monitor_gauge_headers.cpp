// SPDX-License-Identifier: MIT
#include "element_tree.h"
#include "engine_monitor_update.h"
#include "monitor_controls.h"

namespace kestrawing::engine_monitor {

// Builds one gauge header per engine from its element tree, mouse areas and update callback. The
// three must share an engine index, or a face would show one engine while its buttons changed the
// other.
module::GaugeHeader edm700_l_header =
    module::gauge_header("EDM700_L", monitor_trees[engine_1].root_list, monitor_mouse_areas[engine_1].data(),
                         engine_monitor_update<engine_1>);
module::GaugeHeader edm700_r_header =
    module::gauge_header("EDM700_R", monitor_trees[engine_2].root_list, monitor_mouse_areas[engine_2].data(),
                         engine_monitor_update<engine_2>);

}  // namespace kestrawing::engine_monitor
