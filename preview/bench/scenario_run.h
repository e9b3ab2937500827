// SPDX-License-Identifier: MIT
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "output_folder.h"
#include "run_observers.h"
#include "scenario_driver.h"

namespace kestrawing::bench {

// What a program adds to a run beyond the traces (the bench's pictures), made once the
// scenario is read and its output folder is staged.
using ExtraOutput = std::function<driver::RunOutputs(const scenario::Scenario&, const output::OutputFolder&)>;
// What a program checks of the loaded module before anything runs (the bench: its bitmaps).
using ModuleCheck = std::function<void(host::SubstituteHost&)>;

// Reads every scenario of a command line and checks them before any of them runs: each on its
// own, against each other (one output folder each), against the places their outputs would take
// under `out`, and against the module. Throws InputError (a ScenarioError for a scenario's own
// fault) for the first problem found.
std::vector<scenario::Scenario> prepare_scenarios(const std::vector<std::string>& files, const std::string& module_path,
                                                  const std::filesystem::path& out, const ModuleCheck& check = {});

// Runs a prepared scenario and puts its output folder in place under `out`, named after the
// scenario; returns that folder. Throws std::runtime_error, leaving no partial output.
std::filesystem::path run_scenario(const scenario::Scenario& scenario, const std::string& module_path,
                                   const std::filesystem::path& out, const ExtraOutput& extra = {});

}  // namespace kestrawing::bench
