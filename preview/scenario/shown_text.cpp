// SPDX-License-Identifier: MIT
#include "shown_text.h"

#include <algorithm>
#include <cstdio>

namespace kestrawing::scenario {

namespace {

// Prepares foreign text for messages by cutting it between UTF-8 characters and escaping control
// characters. path_key and shown_json both rely on quoted_excerpt for strings; other JSON values
// are dumped and then cut.
constexpr size_t longest_plain_key = 40;
constexpr size_t longest_value = 40;

// Where to cut `text` at most `longest` bytes in without splitting a UTF-8 sequence.
size_t cut_at(std::string_view text, size_t longest) {
    if (text.size() <= longest) return text.size();
    // If a two-byte character fills bytes 39 and 40 and the limit is 40, byte 40 is a continuation
    // byte, so the cut moves back to 39.
    size_t end = longest;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
}

std::string escape(unsigned code) {
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", code);
    return text;
}

}  // namespace

std::string quoted_excerpt(std::string_view text, size_t longest) {
    const size_t end = cut_at(text, longest);
    std::string out = "\"";
    for (size_t i = 0; i < end; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < end ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte < 0x20 || byte == 0x7F) {
            out += escape(byte);
        } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {  // U+0080 to U+009F
            out += escape(next);
            ++i;
        } else {
            out += static_cast<char>(byte);
        }
    }
    out += '"';
    return end < text.size() ? out + "..." : out;
}

std::string path_key(std::string_view key) {
    const bool plain = !key.empty() && key.size() <= longest_plain_key &&
                       std::all_of(key.begin(), key.end(), [](char c) { return c > 0x20 && c < 0x7F && c != '"'; });
    return plain ? std::string(key) : quoted_excerpt(key);
}

std::string shown_json(const nlohmann::json& value) {
    // Two bytes are kept back for the quotes.
    if (value.is_string()) return quoted_excerpt(value.get_ref<const std::string&>(), longest_value - 2);
    // The replace handler puts a substitute for invalid UTF-8, where the default would throw.
    const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() <= longest_value) return text;
    return text.substr(0, cut_at(text, longest_value - 3)) + "...";
}

}  // namespace kestrawing::scenario
