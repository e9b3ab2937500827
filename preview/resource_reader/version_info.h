// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kestrawing::resource_reader {

// The contents of a version resource (VS_VERSIONINFO) as Windows' property sheet shows them.
struct VersionInfo {
    struct Translation {
        uint16_t language;
        uint16_t code_page;
    };

    std::array<uint16_t, 4> file_version{};  // most significant part first: 1, 0, 0, 1
    std::array<uint16_t, 4> product_version{};
    // Keyed by the string table's name, e.g. "040904B0"; the texts converted to UTF-8.
    std::map<std::string, std::map<std::string, std::string>> string_tables;
    std::vector<Translation> translations;
};

// Throws std::runtime_error when the bytes are not a version resource.
VersionInfo decode_version_info(const std::vector<uint8_t>& resource);

}  // namespace kestrawing::resource_reader
