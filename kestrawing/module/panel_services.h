// SPDX-License-Identifier: MIT
#pragma once
#include "linkage.h"

namespace kestrawing::module {

// The host's operations as the module calls them. The table address is read from ImportTable at
// every call: the host may write it at any time before a gauge callback runs.
namespace panel {

inline HostPanelServices& services() { return *ImportTable.panel_services.table; }

inline bool is_panel_window_visible(uint32_t panel_id) { return services().is_panel_window_visible(panel_id) != 0; }
inline void refresh_module_var(ModuleVar& var) { services().refresh_module_var(&var); }
inline int32_t find_named_var(const char* name) { return services().find_named_var(name); }
inline void register_named_var(const char* name) { services().register_named_var(name); }
inline double get_named_var(int32_t id) { return services().get_named_var(id); }
inline void set_named_var(int32_t id, double value) { services().set_named_var(id, value); }

}  // namespace panel

}  // namespace kestrawing::module
