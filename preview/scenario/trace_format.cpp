// SPDX-License-Identifier: MIT
#include "trace_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kestrawing::scenario {

// Formats numbers and text for traces and messages; std::to_chars makes the decimals independent
// of the locale, and shortest gives digits that read back to the same double.
std::string shortest(double value) {
    // Gives NaN a single spelling, whatever its sign.
    if (std::isnan(value)) return "nan";
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string trace_seconds(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
    return std::string(text, result.ptr);
}

// "digits" is a minimum, filled with zeros: hex(5, 4) gives 0x0005 and hex(567, 1) gives 0x237.
std::string hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

std::string trace_quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Works byte by byte, so a two-byte UTF-8 character becomes two escapes and the output
        // stays ASCII.
        if (c == '"' || byte < 0x20 || byte >= 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace kestrawing::scenario
