// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "named_variables.h"
#include "sound_command_names.h"

namespace kestrawing::perf {

namespace {

// The panel as the sound bridge leaves it: its 202 names and a few of other gauges'.
host::NamedVariables panel_variables(std::vector<std::string>& names) {
    host::NamedVariables variables;
    names.push_back(sound_bridge::panel_view_active_name);
    for (const std::string& name : host::sound_command_names()) names.push_back(name);
    for (const std::string& name : names) variables.register_name(name);
    // These three are registered but kept out of names, so they make the set larger without either
    // loop asking for them.
    for (const char* other : {"GearHandle", "CabinLights", "AutopilotMaster"}) variables.register_name(other);
    return variables;
}

void BM_NamedVariableFind(benchmark::State& state) {
    std::vector<std::string> names;
    const host::NamedVariables variables = panel_variables(names);
    size_t next = 0;
    for (auto _ : state) {
        // The lookup goes in by C string, so the search by name is in the measure; DoNotOptimize
        // keeps a result nobody reads from being dropped.
        benchmark::DoNotOptimize(variables.find(names[next].c_str()));
        // Wraps by comparison, which spares the measured loop a division: with 202 names next goes
        // 200, 201, 0.
        next = next + 1 == names.size() ? 0 : next + 1;
    }
}
BENCHMARK(BM_NamedVariableFind);

void BM_NamedVariableGetSet(benchmark::State& state) {
    std::vector<std::string> names;
    host::NamedVariables variables = panel_variables(names);
    // Counting ids up from 0 relies on register_name handing them out from 0 in order of
    // registration.
    int32_t id = 0;
    for (auto _ : state) {
        variables.set(id, variables.get(id) + 1.0);
        id = id + 1 == static_cast<int32_t>(names.size()) ? 0 : id + 1;
    }
}
BENCHMARK(BM_NamedVariableGetSet);

}  // namespace

}  // namespace kestrawing::perf
