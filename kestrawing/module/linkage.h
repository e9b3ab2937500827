// SPDX-License-Identifier: MIT
#pragma once
#include "gauge_header.h"
#include "host_panel_services.h"

namespace kestrawing::module {

using ModuleEntry = void(KW_STDCALL*)();

constexpr int32_t module_linkage_id = 0x13;
constexpr int32_t module_linkage_version = 0x900;
constexpr int32_t panel_services_import_id = 0x0F;
constexpr int module_gauge_count = 3;

#include "host_packing_begin.h"

// What the host reads to learn the module's gauges.
struct ModuleLinkage {
    int32_t module_id;
    ModuleEntry module_init;
    ModuleEntry module_deinit;
    uint32_t flags;
    uint32_t priority;
    uint32_t version;
    GaugeHeader* gauges[module_gauge_count + 1];  // ended by a null entry
};

struct ImportEntry {
    int32_t import_id;
    HostPanelServices* table;
};

// Where the host hands the module its panel services: one entry, then the end entry.
struct ImportTableRecord {
    ImportEntry panel_services;
    ImportEntry end;
};

#include "host_packing_end.h"

KW_OFFSET(ModuleLinkage, module_init, 4, 4);
KW_OFFSET(ModuleLinkage, module_deinit, 8, 12);
KW_OFFSET(ModuleLinkage, flags, 12, 20);
KW_OFFSET(ModuleLinkage, priority, 16, 24);
KW_OFFSET(ModuleLinkage, version, 20, 28);
KW_OFFSET(ModuleLinkage, gauges, 24, 32);
KW_SIZE(ModuleLinkage, 24 + 4 * (module_gauge_count + 1), 32 + 8 * (module_gauge_count + 1));
KW_SIZE(ImportTableRecord, 16, 24);
KW_OFFSET(ImportTableRecord, panel_services, 0, 0);
KW_OFFSET(ImportTableRecord, end, 8, 12);
KW_OFFSET(ImportEntry, table, 4, 4);

}  // namespace kestrawing::module

// The two records the host finds by name, exported under these plain names. ImportTable is
// defined in this folder (import_table.cpp); Linkage, which names the components' gauge headers, in the
// gauge registry above them (kestrawing/gauge_registry/linkage.cpp).
KW_EXPORT kestrawing::module::ModuleLinkage Linkage;
KW_EXPORT kestrawing::module::ImportTableRecord ImportTable;
