// SPDX-License-Identifier: MIT
#include "bitmap_loading.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>

#include "dib_image.h"
#include "face_renderer.h"
#include "input_error.h"
#include "pe_resources.h"
#include "scenario.h"
#include "substitute_host.h"
#include "trace_format.h"

namespace kestrawing::render {

namespace {

// The ids a header that the script includes defines by name. A header that is not beside the
// script is one the build generates, which names no bitmap.
void read_defines(const std::string& header, std::map<std::string, std::string>& defines) {
    // A header that cannot be opened makes the first getline fail, so it adds no names and raises
    // no error.
    std::ifstream file(header);
    // Only a define whose whole value is one decimal or hex number matches. "#define FACE 0x1000"
    // stores the text "0x1000" under FACE; the conversion to a number waits until a BITMAP line
    // uses the name.
    const std::regex define_line(R"(^\s*#\s*define\s+([A-Za-z_]\w*)\s+(0[xX][0-9A-Fa-f]+|[0-9]+)\s*$)");
    std::string line;
    while (std::getline(file, line)) {
        std::smatch match;
        if (std::regex_search(line, match, define_line)) defines[match[1].str()] = match[2].str();
    }
}

}  // namespace

Picture picture_of(const resource_reader::DibImage& image) {
    Picture picture;
    picture.width = image.width;
    picture.height = image.height;
    picture.pixels = image.pixels;
    return picture;
}

// Errors gain their context in two layers: reading the file adds the path, decoding one resource
// adds the path and the bitmap id. A single bitmap that fails to decode fails the whole load, so a
// caller never gets a partial set.
BitmapSet bitmaps_from_module_file(const std::filesystem::path& path) {
    std::vector<resource_reader::PeResource> resources;
    try {
        resources = resource_reader::read_pe_resources(resource_reader::read_file_bytes(path));
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(path.u8string() + ": " + error.what());
    }
    BitmapSet bitmaps;
    for (const resource_reader::PeResource& resource : resources) {
        if (resource.type != resource_reader::resource_type_bitmap) continue;
        try {
            // Adding an id that is already in the set replaces the earlier picture.
            bitmaps.add(static_cast<int32_t>(resource.id), picture_of(resource_reader::decode_dib(resource.bytes)));
        } catch (const std::runtime_error& error) {
            throw std::runtime_error(path.u8string() + ": bitmap " + std::to_string(resource.id) + ": " + error.what());
        }
    }
    return bitmaps;
}

// Reads the script in one pass, collecting names from included headers as it meets them. A name
// therefore has to come from an include line above the BITMAP line that uses it. Header and bitmap
// paths are both taken relative to the script's own folder.
BitmapSet bitmaps_from_resource_script(const std::string& path) {
    std::ifstream script(path);
    if (!script) throw std::runtime_error(path + ": cannot read the resource script: " + std::strerror(errno));
    // The backslash before the last quote keeps the raw string from ending there, since a
    // parenthesis followed directly by a quote would close it. To the regex it is still a plain
    // quote.
    const std::regex bitmap_line(R"(^\s*(0[xX][0-9A-Fa-f]+|[0-9]+|[A-Za-z_]\w*)\s+BITMAP\s+"([^"]+)\")");
    const std::regex include_line(R"(^\s*#\s*include\s+"([^"]+)\")");
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::map<std::string, std::string> defines;
    BitmapSet bitmaps;
    std::string line;
    for (size_t number = 1; std::getline(script, line); ++number) {
        std::smatch match;
        if (std::regex_search(line, match, include_line)) {
            read_defines((folder / match[1].str()).string(), defines);
            continue;
        }
        // Lines that are neither includes nor bitmaps are passed over, so the script may hold
        // other resources too.
        if (!std::regex_search(line, match, bitmap_line)) continue;
        const std::string where = path + ":" + std::to_string(number) + ": ";
        // Resource ids are 16 bits; a longer number must not wrap onto another bitmap's id.
        const auto defined = defines.find(match[1].str());
        const std::string digits = defined == defines.end() ? match[1].str() : defined->second;
        // The starting value lies above 0xFFFF, so a failed conversion ends in the same range
        // check and error as a number that is too large.
        unsigned long long id = ~0ull;
        try {
            // Base 0 lets the prefix choose the base: "0x1000" gives 4096, "1000" gives 1000. A
            // name left unresolved throws std::invalid_argument and an oversized number
            // std::out_of_range, both of which are logic_errors.
            id = std::stoull(digits, nullptr, 0);
        } catch (const std::logic_error&) {
            // out of range, or a name no included header defines
        }
        if (id > 0xFFFF) throw std::runtime_error(where + "expected a bitmap id from 0 to 0xFFFF, got " + digits);
        const std::string file = (folder / match[2].str()).string();
        try {
            bitmaps.add(static_cast<int32_t>(id),
                        picture_of(resource_reader::decode_bmp_file(resource_reader::read_file_bytes(file))));
        } catch (const std::runtime_error& error) {
            // The script's line number is put in front, so the message leads to the line that
            // names the file as well as to the file.
            throw std::runtime_error(where + "bitmap " + file + ": " + error.what());
        }
    }
    return bitmaps;
}

BitmapSet bitmaps_from(const std::filesystem::path& path) {
    std::error_code error;
    // A folder is refused up front because on some platforms a stream opens on one and then yields
    // no lines, which would pass for a script without bitmaps. A path that does not exist gives
    // false here and is reported by the loader chosen below.
    if (std::filesystem::is_directory(path, error))
        throw std::runtime_error(path.u8string() +
                                 ": expected a .gau, .dll or resource script for --bitmaps, found a folder");
    const std::string extension = path.extension().u8string();
    if (extension == ".gau" || extension == ".dll") return bitmaps_from_module_file(path);
    return bitmaps_from_resource_script(path.u8string());
}

// Gathers the gaps of every gauge before throwing, so one error names them all. The set lists a
// bitmap shared by several elements once, and in ascending id order.
void check_bitmaps_cover(host::SubstituteHost& host, const BitmapSet& bitmaps, const std::string& source) {
    std::set<int32_t> missing;
    for (module::GaugeHeader* gauge : host.gauges())
        for (const int32_t id : bitmaps_drawn(*gauge))
            if (!bitmaps.find(id)) missing.insert(id);
    if (missing.empty()) return;
    std::string list;
    for (const int32_t id : missing) list += (list.empty() ? "" : ", ") + scenario::hex(static_cast<uint32_t>(id), 4);
    throw scenario::InputError(source +
                               ": expected every bitmap the module's elements show (--bitmaps takes a .gau or "
                               ".dll with them, or a resource script naming their files), but it lacks " +
                               list);
}

}  // namespace kestrawing::render
