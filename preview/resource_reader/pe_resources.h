// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrawing::resource_reader {

// The resources of a PE file (an .exe, .dll or .gau), read from its bytes alone so the bench
// and the tests can look into the module on any system.

struct PeResource {
    uint32_t type;
    uint32_t id;
    uint32_t language;
    uint32_t code_page;
    std::vector<uint8_t> bytes;
};

// Resource types as the resource compiler numbers them.
constexpr uint32_t resource_type_bitmap = 2;
constexpr uint32_t resource_type_version = 16;
constexpr uint32_t resource_type_manifest = 24;

// Every resource with a numeric type, id and language, in the file's directory order (sorted by
// type, then id, then language). Entries known by name instead of number are left out: the
// module has none. Throws std::runtime_error on a file that is not a well-formed PE file.
std::vector<PeResource> read_pe_resources(const std::vector<uint8_t>& file);

const PeResource* find_resource(const std::vector<PeResource>& resources, uint32_t type, uint32_t id);

// Throws std::runtime_error saying why, without the path, which the caller names.
std::vector<uint8_t> read_file_bytes(const std::filesystem::path& path);

}  // namespace kestrawing::resource_reader
