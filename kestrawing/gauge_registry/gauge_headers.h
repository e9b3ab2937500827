// SPDX-License-Identifier: MIT
#pragma once
// The module's three gauges, in the order Linkage lists them: sound_gauge_header,
// edm700_l_header and edm700_r_header, declared beside the elements that point back to them.
#include "engine_monitor/element_tree.h"
#include "sound_bridge/sound_gauge.h"
