// SPDX-License-Identifier: MIT
#pragma once
#include "module_var.h"

namespace kestrawing::module {

// The host's table of panel operations: a block of its own laid out as ModuleLinkage's first
// fields, then one function pointer per entry. The six entries the module uses sit at fixed
// places; the rest belong to the host.
using IsPanelWindowVisibleFn = int32_t(KW_STDCALL*)(uint32_t panel_id);
using RefreshModuleVarFn = void(KW_STDCALL*)(ModuleVar* var);
using FindNamedVarFn = int32_t(KW_STDCALL*)(const char* name);
using RegisterNamedVarFn = int32_t(KW_STDCALL*)(const char* name);
using GetNamedVarFn = double(KW_STDCALL*)(int32_t id);
using SetNamedVarFn = void(KW_STDCALL*)(int32_t id, double value);

#include "host_packing_begin.h"

struct HostPanelServices {
    int32_t table_id;
    void* table_entry_points[2];
    uint32_t table_flags;
    uint32_t table_priority;
    uint32_t table_version;
    void* host_entries_0[5];                         // entries 0 .. 4
    IsPanelWindowVisibleFn is_panel_window_visible;  // entry 5
    void* host_entries_6[28];                        // entries 6 .. 33
    RefreshModuleVarFn refresh_module_var;           // entry 34
    void* host_entries_35[10];                       // entries 35 .. 44
    FindNamedVarFn find_named_var;                   // entry 45
    RegisterNamedVarFn register_named_var;           // entry 46
    GetNamedVarFn get_named_var;                     // entry 47
    void* host_entry_48;                             // entry 48
    SetNamedVarFn set_named_var;                     // entry 49
};

#include "host_packing_end.h"

KW_OFFSET(HostPanelServices, host_entries_0, 24, 32);
KW_OFFSET(HostPanelServices, is_panel_window_visible, 0x2C, 0x48);
KW_OFFSET(HostPanelServices, refresh_module_var, 0xA0, 0x130);
KW_OFFSET(HostPanelServices, find_named_var, 0xCC, 0x188);
KW_OFFSET(HostPanelServices, register_named_var, 0xD0, 0x190);
KW_OFFSET(HostPanelServices, get_named_var, 0xD4, 0x198);
KW_OFFSET(HostPanelServices, set_named_var, 0xDC, 0x1A8);
KW_SIZE(HostPanelServices, 0xE0, 0x1B0);

}  // namespace kestrawing::module
