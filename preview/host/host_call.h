// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <string>

namespace kestrawing::host {

// One panel-service call as the host received it, for tests and traces.
enum class HostOperation {
    is_panel_window_visible,
    refresh_module_var,
    find_named_var,
    register_named_var,
    get_named_var,
    set_named_var,
};

struct HostCall {
    HostOperation operation;
    std::string name;      // find and register
    int32_t id = 0;        // get and set; the result of find and register
    int32_t argument = 0;  // panel id, or the token refreshed
    double value = 0.0;    // value read, written or refreshed
};

}  // namespace kestrawing::host
