// SPDX-License-Identifier: MIT
#include "named_variables.h"

namespace kestrawing::host {

// Keeps values in a vector indexed by id, with a map from name to id. Registering is the one step
// that adds entries, one to each container, so an id fits them all; a known name gets its old id
// back and keeps its value.
int32_t NamedVariables::register_name(std::string_view name) {
    const int32_t existing = find(name);
    if (existing != unknown_named_var) return existing;
    const auto id = static_cast<int32_t>(values_.size());
    names_.emplace_back(name);
    // The key views the stored copy, because the caller's text may not outlive the call.
    ids_.emplace(names_.back(), id);
    values_.push_back(0.0);
    return id;
}

int32_t NamedVariables::find(std::string_view name) const {
    const auto found = ids_.find(name);
    return found == ids_.end() ? unknown_named_var : found->second;
}

double NamedVariables::get(int32_t id) const {
    if (id < 0 || static_cast<size_t>(id) >= values_.size()) return 0.0;
    return values_[static_cast<size_t>(id)];
}

void NamedVariables::set(int32_t id, double value) {
    if (id < 0 || static_cast<size_t>(id) >= values_.size()) return;
    values_[static_cast<size_t>(id)] = value;
}

std::optional<double> NamedVariables::read(std::string_view name) const {
    const int32_t id = find(name);
    if (id == unknown_named_var) return std::nullopt;
    return values_[static_cast<size_t>(id)];
}

}  // namespace kestrawing::host
