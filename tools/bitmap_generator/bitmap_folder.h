// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrawing::bitmap_generator {

// The folder the generator draws into is the user's: a record in it, `.kestrawing-bitmaps`, lists
// every file the generator wrote there (written before the files), and a file of one of its names
// that the record does not list stops the run, named, before anything is written.
constexpr const char* bitmap_record_file = ".kestrawing-bitmaps";

struct NamedBitmap {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Why the bitmaps may not go into `folder`, or empty when they may.
std::string bitmap_folder_fault(const std::filesystem::path& folder, const std::vector<NamedBitmap>& bitmaps);

// Writes the record, then every bitmap; throws std::runtime_error naming a file that could not be
// written.
void write_bitmaps(const std::filesystem::path& folder, const std::vector<NamedBitmap>& bitmaps);

}  // namespace kestrawing::bitmap_generator
