// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <unordered_map>

#include "module_var.h"

namespace kestrawing::host {

// The simulator's values behind module-variable tokens. A token never set reads 0.0.
class SimulatorTokens {
public:
    void set(int32_t token, double value) { values_[token] = value; }
    double get(int32_t token) const {
        const auto found = values_.find(token);
        return found == values_.end() ? 0.0 : found->second;
    }
    // What refresh_module_var does to the module's record.
    void refresh(module::ModuleVar& var) const {
        var.host_previous_value = var.value;
        var.value = get(var.token);
    }

private:
    std::unordered_map<int32_t, double> values_;
};

}  // namespace kestrawing::host
