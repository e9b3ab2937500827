// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrawing::host {

// The panel's named variables, shared by every gauge. Ids are indexes in registration order.
// An unregistered name is found as unknown_named_var; reading that id gives 0.0 and writing it
// does nothing, so a gauge that forgot to register sees a quiet zero rather than a crash.
constexpr int32_t unknown_named_var = -1;

class NamedVariables {
public:
    int32_t register_name(std::string_view name);
    int32_t find(std::string_view name) const;
    double get(int32_t id) const;
    void set(int32_t id, double value);

    // What another gauge does: writes by name, creating the variable as an XML gauge would.
    void write(std::string_view name, double value) { set(register_name(name), value); }
    std::optional<double> read(std::string_view name) const;
    const std::string& name_of(int32_t id) const { return names_[static_cast<size_t>(id)]; }
    size_t size() const { return values_.size(); }

private:
    std::deque<std::string> names_;  // stable storage for the map's keys
    std::unordered_map<std::string_view, int32_t> ids_;
    std::vector<double> values_;
};

}  // namespace kestrawing::host
