// SPDX-License-Identifier: MIT
#include "bench/bitmap_loading.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "host/dib_image.h"
#include "host/pe_resources.h"

namespace {

Picture picture_of(const DibImage& image) {
    Picture picture;
    picture.width = image.width;
    picture.height = image.height;
    picture.pixels = image.pixels;
    return picture;
}

}  // namespace

// Keeps each bitmap under its resource id. A module without bitmaps gives an empty set, not an
// error.
BitmapSet bitmaps_from_module_file(const std::string& path) {
    BitmapSet bitmaps;
    for (const PeResource& resource : read_pe_resources(read_file_bytes(path))) {
        if (resource.type != resource_type_bitmap) continue;
        try {
            bitmaps.add(static_cast<int32_t>(resource.id), picture_of(decode_dib(resource.bytes)));
        } catch (const std::runtime_error& error) {
            // The decoder knows neither file nor id, so both are added here. Errors from reading
            // the module itself arise outside this try and pass unchanged.
            throw std::runtime_error(path + ": bitmap " + std::to_string(resource.id) + ": " + error.what());
        }
    }
    return bitmaps;
}

BitmapSet bitmaps_from_resource_script(const std::string& path) {
    std::ifstream script(path);
    if (!script) throw std::runtime_error("cannot read the resource script " + path);
    // The anchor keeps out lines that start with a comment sign. A line such as 0x10 BITMAP
    // "a.bmp" yields the groups 0x10 and a.bmp; lines that do not match are skipped.
    const std::regex bitmap_line(R"(^\s*(0[xX][0-9A-Fa-f]+|[0-9]+)\s+BITMAP\s+"([^"]+)\")");
    // File names in the script are relative to the script, not to the working directory.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    BitmapSet bitmaps;
    std::string line;
    while (std::getline(script, line)) {
        std::smatch match;
        if (!std::regex_search(line, match, bitmap_line)) continue;
        // Base 0 takes the radix from the prefix, so 0x10 becomes 16.
        const auto id = static_cast<int32_t>(std::stol(match[1].str(), nullptr, 0));
        const std::string file = (folder / match[2].str()).string();
        try {
            bitmaps.add(id, picture_of(decode_bmp_file(read_file_bytes(file))));
        } catch (const std::runtime_error& error) {
            throw std::runtime_error(file + ": " + error.what());
        }
    }
    return bitmaps;
}

BitmapSet bitmaps_from(const std::string& path) {
    const std::string extension = std::filesystem::path(path).extension().string();
    // The comparison is case-sensitive, and any other extension is read as a resource script.
    if (extension == ".gau" || extension == ".dll") return bitmaps_from_module_file(path);
    return bitmaps_from_resource_script(path);
}
