// SPDX-License-Identifier: MIT
#include "pe_resources.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "little_endian_reader.h"

namespace kestrawing::resource_reader {

namespace {

// Lists the numbered resources of a PE file by walking its bytes, without loading it as a module.
// The headers give the section table and the place of the data directories; the resource
// directory's address is turned into a file offset, the root, from which the tree's own offsets
// count. Three nested loops go down by type, id and language, and each leaf's address is
// translated through the sections again before its bytes are copied. Field reads go through one
// bounds-checked reader, so a truncated file ends in an exception.
struct Section {
    uint32_t virtual_address;
    uint32_t virtual_size;
    uint32_t raw_size;
    uint32_t raw_offset;
};

// The file offset of a relative virtual address; data beyond a section's raw bytes is not
// in the file and counts as malformed here.
size_t file_offset_of(const std::vector<Section>& sections, uint32_t rva, uint32_t size) {
    for (const Section& section : sections) {
        // The larger of the two sizes is used so that an address past the virtual size but within
        // the raw bytes still finds its section.
        uint32_t extent = std::max(section.virtual_size, section.raw_size);
        if (rva >= section.virtual_address && rva - section.virtual_address < extent) {
            uint32_t inside = rva - section.virtual_address;
            // The first test keeps raw_size - inside from wrapping. With raw_size 0x400 and inside
            // 0x3F0, a size of 0x10 fits and 0x11 does not; breaking out leads to the throw below
            // the loop.
            if (inside > section.raw_size || size > section.raw_size - inside) {
                break;
            }
            return static_cast<size_t>(section.raw_offset) + inside;
        }
    }
    throw std::runtime_error("resource data outside the file's sections");
}

struct DirectoryEntry {
    uint32_t id;
    bool named;
    bool subdirectory;
    uint32_t offset;  // from the start of the resource section
};

std::vector<DirectoryEntry> directory_entries(const LittleEndianReader& reader, size_t root, uint32_t directory) {
    const size_t at = root + directory;
    // The directory's 16-byte header ends with two 16-bit counts, named entries and then numbered
    // ones. They are added in 32 bits, so the sum cannot wrap.
    const uint32_t count = static_cast<uint32_t>(reader.u16(at + 12)) + reader.u16(at + 14);
    std::vector<DirectoryEntry> entries;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t name = reader.u32(at + 16 + 8 * i);
        const uint32_t target = reader.u32(at + 16 + 8 * i + 4);
        // The top bit of each word is a flag and the low 31 bits are the value. A target of
        // 0x80000030 is a subdirectory 0x30 bytes from the root; 0x30 alone is a data entry there.
        // For a named entry, id holds the offset of its name and not a number.
        entries.push_back(
            {name & 0x7FFFFFFF, (name & 0x80000000) != 0, (target & 0x80000000) != 0, target & 0x7FFFFFFF});
    }
    return entries;
}

// The headers' facts the resource tree needs: the sections, and where the data directories lie.
struct PeHeaders {
    std::vector<Section> sections;
    size_t directories;
    uint32_t directory_count;
};

PeHeaders read_pe_headers(const LittleEndianReader& reader) {
    if (reader.u16(0) != 0x5A4D) {
        throw std::runtime_error("not an MZ executable");
    }
    const size_t pe = reader.u32(0x3C);
    if (reader.u32(pe) != 0x00004550) {
        throw std::runtime_error("no PE signature");
    }
    const size_t coff = pe + 4;
    const uint16_t section_count = reader.u16(coff + 2);
    const uint16_t optional_size = reader.u16(coff + 16);
    const size_t optional = coff + 20;
    const uint16_t magic = reader.u16(optional);
    PeHeaders headers{};
    // The 64-bit optional header (0x20B) has wider fields, so its data directories start 16 bytes
    // later than in the 32-bit one (0x10B). In both, the directory count is the four bytes just
    // before them.
    if (magic == 0x10B) {
        headers.directories = optional + 96;
    } else if (magic == 0x20B) {
        headers.directories = optional + 112;
    } else {
        throw std::runtime_error("unknown optional header");
    }
    headers.directory_count = reader.u32(headers.directories - 4);
    // The section table follows the optional header, whose length comes from the file and not from
    // the magic.
    const size_t section_table = optional + optional_size;
    for (uint16_t i = 0; i < section_count; ++i) {
        const size_t at = section_table + 40 * i;
        // The virtual size is stored before the address, but Section declares the address first,
        // hence offset 12 before 8.
        headers.sections.push_back({reader.u32(at + 12), reader.u32(at + 8), reader.u32(at + 16), reader.u32(at + 20)});
    }
    return headers;
}

// A leaf of the tree: a data entry that points at the resource's bytes by RVA.
PeResource read_resource_data(const LittleEndianReader& reader, const std::vector<uint8_t>& file,
                              const std::vector<Section>& sections, size_t data_entry, uint32_t type, uint32_t id,
                              uint32_t language) {
    const uint32_t data_rva = reader.u32(data_entry);
    const uint32_t data_size = reader.u32(data_entry + 4);
    const size_t data = file_offset_of(sections, data_rva, data_size);
    reader.check(data, data_size);  // a section may claim more raw bytes than the file has
    // The check above keeps both iterators inside the vector; this relies on reader having been
    // made from the same file.
    return {type, id, language, reader.u32(data_entry + 8),
            std::vector<uint8_t>(file.begin() + data, file.begin() + data + data_size)};
}

}  // namespace

std::vector<PeResource> read_pe_resources(const std::vector<uint8_t>& file) {
    const LittleEndianReader reader(file, "PE file truncated or malformed");
    const PeHeaders headers = read_pe_headers(reader);
    // Directory entries are 8 bytes each and resources are entry 2, hence offset 16 and the need
    // for more than two. A file without resources gives an empty list and no error.
    if (headers.directory_count <= 2 || reader.u32(headers.directories + 16) == 0) {
        return {};
    }
    const uint32_t resource_rva = reader.u32(headers.directories + 16);
    const uint32_t resource_size = reader.u32(headers.directories + 20);
    const size_t root = file_offset_of(headers.sections, resource_rva, resource_size);

    // Three levels: type, id, language; then the data entry.
    std::vector<PeResource> resources;
    // The depth is fixed at three levels, so a directory offset that points back up the tree
    // cannot make the walk endless.
    for (const DirectoryEntry& type : directory_entries(reader, root, 0)) {
        if (type.named || !type.subdirectory) {
            continue;
        }
        for (const DirectoryEntry& id : directory_entries(reader, root, type.offset)) {
            if (id.named || !id.subdirectory) {
                continue;
            }
            for (const DirectoryEntry& language : directory_entries(reader, root, id.offset)) {
                if (language.named || language.subdirectory) {
                    continue;
                }
                resources.push_back(read_resource_data(reader, file, headers.sections, root + language.offset, type.id,
                                                       id.id, language.id));
            }
        }
    }
    return resources;
}

// Returns the first match in list order, whatever its language, or null when there is none. The
// pointer refers into the caller's vector and is valid only as long as that element stays in
// place.
const PeResource* find_resource(const std::vector<PeResource>& resources, uint32_t type, uint32_t id) {
    for (const PeResource& resource : resources) {
        if (resource.type == type && resource.id == id) {
            return &resource;
        }
    }
    return nullptr;
}

std::vector<uint8_t> read_file_bytes(const std::filesystem::path& path) {
    // A folder opens as a stream on some systems, and fails only on reading.
    std::error_code error;
    // With an error code, a path that cannot be examined counts as no folder here, and opening it
    // then reports the reason.
    if (std::filesystem::is_directory(path, error)) throw std::runtime_error("expected a file, found a folder");
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot open the file: " + std::string(std::strerror(errno)));
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace kestrawing::resource_reader
