// SPDX-License-Identifier: MIT
#pragma once
#include "module/gauge_header.h"

// The module's three gauges, in the order Linkage lists them.
extern GaugeHeader sound_gauge_header;
extern GaugeHeader edm700_l_header;
extern GaugeHeader edm700_r_header;
