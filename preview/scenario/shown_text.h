// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kestrawing::scenario {

// What a user or a client sent, as a message shows it: cut to a few dozen characters, so that a
// huge input makes no huge message, and with every control character escaped, so that none
// (a NUL, a terminal's escape) can cut the message short or act on the screen it is shown on.

// In quotes, escaped as in JSON (also DEL and the C1 controls), cut at `longest` bytes with "..."
// after the closing quote.
std::string quoted_excerpt(std::string_view text, size_t longest = 40);
// A key as a step of a JSON path: a short plain key as it is, any other one as quoted_excerpt.
std::string path_key(std::string_view key);
// A JSON value as written, cut to 40 characters.
std::string shown_json(const nlohmann::json& value);

}  // namespace kestrawing::scenario
