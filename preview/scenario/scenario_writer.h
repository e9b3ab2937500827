// SPDX-License-Identifier: MIT
#pragma once
#include <nlohmann/json.hpp>

#include "scenario.h"

namespace kestrawing::scenario {

// A scenario written in the bench's file format, which read_scenario_file reads back to the
// same events.
nlohmann::json scenario_json(const Scenario& scenario);
nlohmann::json event_json(const ScenarioEvent& event);

}  // namespace kestrawing::scenario
