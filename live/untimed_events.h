// SPDX-License-Identifier: MIT
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "bench/scenario.h"

// Stand-in until the bench's own parser of untimed events lands: a JSON array of scenario events
// without "t"; errors as ScenarioError "SOURCE: /0/value: expected ...".
std::vector<ScenarioEvent> parse_untimed_events(std::string_view text, const std::string& source);
