// SPDX-License-Identifier: MIT
#pragma once
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace kestrawing::scenario {

// JSON as the bench accepts it from users: besides the grammar, no key twice in one object, no
// number beyond a double's range and no nesting deeper than max_json_depth. Everything is checked
// in one streaming pass before a document is built, so no input, however deep, can exhaust the
// stack. Throws ScenarioError naming `source` and the JSON path (or line:column for bad grammar).
nlohmann::json parse_strict_json(std::string_view text, const std::string& source);

// Objects and arrays inside each other; scenarios need four.
constexpr size_t max_json_depth = 16;

}  // namespace kestrawing::scenario
