// SPDX-License-Identifier: MIT
#pragma once
#include "abi_attributes.h"

#include "host_packing_begin.h"

namespace kestrawing::module {

// The host's module-variable record: the module sets the token, the host fills the rest on
// refresh_module_var.
struct ModuleVar {
    int32_t token;
    void* host_pointer;
    int32_t host_value_type;
    double value;
    double host_previous_value;
};

#include "host_packing_end.h"

constexpr ModuleVar module_var(int32_t token) { return ModuleVar{token, nullptr, 0, 0.0, 0.0}; }

KW_SIZE(ModuleVar, 28, 32);
KW_OFFSET(ModuleVar, token, 0, 0);
KW_OFFSET(ModuleVar, host_pointer, 4, 4);
KW_OFFSET(ModuleVar, host_value_type, 8, 12);
KW_OFFSET(ModuleVar, value, 12, 16);
KW_OFFSET(ModuleVar, host_previous_value, 20, 24);

}  // namespace kestrawing::module
