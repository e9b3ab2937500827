// SPDX-License-Identifier: MIT
#include "token_names.h"

#include <charconv>

namespace kestrawing::scenario {

// Maps token text to a number, trying the friendly names first, and lists those names for error
// messages.
std::optional<int32_t> token_from_name(std::string_view name) {
    for (const TokenName& entry : token_names)
        if (name == entry.name) return entry.token;
    int base = 10;
    if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
        name.remove_prefix(2);
        base = 16;
    }
    int32_t token = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), token, base);
    // The number must use up the whole string, so "12ab" is refused, as is a bare "0x", which is
    // too short for the hex branch and stops at the x.
    if (name.empty() || error != std::errc() || end != name.data() + name.size() || token <= 0) return std::nullopt;
    return token;
}

std::string token_name_list() {
    std::string list;
    for (const TokenName& entry : token_names) {
        if (!list.empty()) list += ", ";
        list += entry.name;
    }
    return list;
}

}  // namespace kestrawing::scenario
