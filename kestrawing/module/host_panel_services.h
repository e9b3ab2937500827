// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>

#include "module/module_var.h"

// The host's table of panel operations. Every entry is a 32-bit function pointer on the target;
// the six the module uses sit at fixed byte offsets, the rest belong to the host.
using IsPanelWindowVisibleFn = int32_t(KW_STDCALL*)(uint32_t panel_id);
using RefreshModuleVarFn = void(KW_STDCALL*)(ModuleVar* var);
using FindNamedVarFn = int32_t(KW_STDCALL*)(const char* name);
using RegisterNamedVarFn = int32_t(KW_STDCALL*)(const char* name);
using GetNamedVarFn = double(KW_STDCALL*)(int32_t id);
using SetNamedVarFn = void(KW_STDCALL*)(int32_t id, double value);

#include "module/host_packing_begin.h"

struct HostPanelServices {
    void* host_entries_00[11];                       // 0x00 .. 0x28
    IsPanelWindowVisibleFn is_panel_window_visible;  // 0x2C
    void* host_entries_30[28];                       // 0x30 .. 0x9C
    RefreshModuleVarFn refresh_module_var;           // 0xA0
    void* host_entries_a4[10];                       // 0xA4 .. 0xC8
    FindNamedVarFn find_named_var;                   // 0xCC
    RegisterNamedVarFn register_named_var;           // 0xD0
    GetNamedVarFn get_named_var;                     // 0xD4
    void* host_entry_d8;                             // 0xD8
    SetNamedVarFn set_named_var;                     // 0xDC
};

#include "module/host_packing_end.h"

KW_LAYOUT(offsetof(HostPanelServices, is_panel_window_visible) == 0x2C);
KW_LAYOUT(offsetof(HostPanelServices, refresh_module_var) == 0xA0);
KW_LAYOUT(offsetof(HostPanelServices, find_named_var) == 0xCC);
KW_LAYOUT(offsetof(HostPanelServices, register_named_var) == 0xD0);
KW_LAYOUT(offsetof(HostPanelServices, get_named_var) == 0xD4);
KW_LAYOUT(offsetof(HostPanelServices, set_named_var) == 0xDC);
KW_LAYOUT(sizeof(HostPanelServices) == 0xE0);
