// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "request_checks.h"

namespace kestrawing::live {

// What a route reads from a request it was given, each refused with an InputError that names
// the part of the request and what was expected.

// Messages name the request as a scenario message names its file.
constexpr const char* request_source = "request";

// A query parameter, empty when not given.
std::string query_parameter(const Target& target, const char* name);
// The body, which must be one JSON object.
nlohmann::json body_object(const std::string& body);
// A query parameter that must be a whole number of pixels.
int pixel_parameter(const Target& target, const char* name);
// The `since` parameter, a sound call index, when given.
std::optional<size_t> since_parameter(const Target& target);

}  // namespace kestrawing::live
