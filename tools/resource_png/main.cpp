// SPDX-License-Identifier: MIT
// Renders pictures to PNG for looking at them:
//   kestrawing_resource_png Kestrawing.gau <output directory>   every bitmap resource, as <id>.png
//   kestrawing_resource_png picture.bmp <output .png>
// It writes only new files: an existing file of the same name is left alone and the run refused.
#include <png.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/dib_image.h"
#include "host/pe_resources.h"

namespace fs = std::filesystem;

namespace {

void refuse_existing(const fs::path& path) {
    std::error_code error;
    if (fs::symlink_status(path, error).type() != fs::file_type::not_found)
        throw std::runtime_error(path.string() + ": already exists; choose an output that does not");
}

void write_png(const DibImage& image, const fs::path& path) {
    // "x": never replace a file that appeared since it was checked.
    FILE* file = std::fopen(path.c_str(), "wbx");
    if (!file) throw std::runtime_error(path.string() + ": cannot create the file");
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    static_assert(sizeof(Rgb) == 3, "rows are handed to libpng as packed RGB");
    const bool written = png_image_write_to_stdio(&png, file, 0, image.pixels.data(), 0, nullptr);
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        throw std::runtime_error(path.string() + ": cannot write the PNG" +
                                 (written ? std::string() : std::string(": ") + png.message));
}

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

using Pictures = std::vector<std::pair<fs::path, DibImage>>;

// What the input holds, and where each picture goes.
Pictures pictures_of(const std::string& input, const std::vector<uint8_t>& bytes, const fs::path& output) {
    if (ends_with(input, ".bmp")) return {{output, decode_bmp_file(bytes)}};
    Pictures pictures;
    for (const PeResource& resource : read_pe_resources(bytes)) {
        if (resource.type != resource_type_bitmap) continue;
        char name[32];
        std::snprintf(name, sizeof name, "0x%X.png", resource.id);
        pictures.emplace_back(output / name, decode_dib(resource.bytes));
    }
    if (pictures.empty()) throw std::runtime_error("holds no bitmap resources");
    return pictures;
}

void write_all(const Pictures& pictures) {
    // Every name is checked before the first file is written, so a refusal leaves nothing behind.
    for (const auto& picture : pictures) refuse_existing(picture.first);
    for (const auto& picture : pictures) {
        fs::create_directories(picture.first.parent_path().empty() ? "." : picture.first.parent_path());
        write_png(picture.second, picture.first);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <module or .bmp> <output directory or .png>\n", argv[0]);
        return 2;
    }
    const std::string input = argv[1];
    const fs::path output = argv[2];
    std::error_code error;
    if (!fs::is_regular_file(input, error)) {
        std::fprintf(stderr, "%s: expected a module or .bmp file, found %s\n", input.c_str(),
                     fs::exists(input, error) ? "something else" : "nothing");
        return 1;
    }
    Pictures pictures;
    try {
        pictures = pictures_of(input, read_file_bytes(input), output);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", input.c_str(), error.what());
        return 1;
    }
    try {
        write_all(pictures);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
