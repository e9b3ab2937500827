// SPDX-License-Identifier: MIT
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "bench/output_folder.h"
#include "bench/scenario_driver.h"

// What a program adds to a run beyond the traces (the bench's pictures), made once the
// scenario is read and its output folder is staged.
using ExtraOutput = std::function<std::unique_ptr<RunObserver>(const Scenario&, const OutputFolder&)>;

// Reads a scenario, checks it against the module, runs it and puts its output folder in place
// under `out`, named after the scenario; returns that folder. Throws ScenarioError for a bad
// scenario and std::runtime_error for everything else, leaving no partial output.
std::filesystem::path run_scenario(const std::string& scenario_file, const std::string& module_path,
                                   const std::filesystem::path& out, const ExtraOutput& extra = {});
