// SPDX-License-Identifier: MIT
#include "module/linkage.h"

#include "gauge_registry/gauge_headers.h"

void KW_STDCALL module_noop() {}

// The record's fields in the host's order, the scalars on one line.
// clang-format off
ModuleLinkage Linkage = {
    module_linkage_id, module_noop, module_noop, 0, 0, module_linkage_version,
    {&sound_gauge_header, &edm700_l_header, &edm700_r_header, nullptr},
};
// clang-format on

ImportTableRecord ImportTable = {{panel_services_import_id, nullptr}, {0, nullptr}};
