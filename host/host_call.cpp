// SPDX-License-Identifier: MIT
#include "host/host_call.h"

// Gives an operation's enumerator name as text; with no default in the switch, a value outside the
// listed ones leaves it and comes back as "?".
const char* operation_name(HostOperation operation) {
    switch (operation) {
        case HostOperation::is_panel_window_visible: return "is_panel_window_visible";
        case HostOperation::refresh_module_var: return "refresh_module_var";
        case HostOperation::find_named_var: return "find_named_var";
        case HostOperation::register_named_var: return "register_named_var";
        case HostOperation::get_named_var: return "get_named_var";
        case HostOperation::set_named_var: return "set_named_var";
    }
    return "?";
}
