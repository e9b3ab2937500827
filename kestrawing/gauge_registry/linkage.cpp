// SPDX-License-Identifier: MIT
#include "linkage.h"

// The module's three gauges, in the order Linkage lists them, each declared by its component.
#include "element_tree.h"
#include "sound_gauge.h"

void KW_STDCALL module_noop() {}

// The record's fields in the host's order, the scalars on one line.
// clang-format off
ModuleLinkage Linkage = {
    module_linkage_id, module_noop, module_noop, 0, 0, module_linkage_version,
    {&sound_gauge_header, &edm700_l_header, &edm700_r_header, nullptr},
};
// clang-format on
