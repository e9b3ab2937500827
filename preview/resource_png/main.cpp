// SPDX-License-Identifier: MIT
// Renders pictures to PNG for looking at them:
//   kestrawing_resource_png Kestrawing.gau <output directory>   every bitmap resource, as <id>.png
//   kestrawing_resource_png picture.bmp <output .png>
// It writes only new files: an existing file of the same name is left alone and the run refused.
// Exit status: 0 written, 1 a write failed, 2 bad input (nothing was written).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bitmap_loading.h"
#include "dib_image.h"
#include "help_option.h"
#include "pe_resources.h"
#include "png_file.h"

namespace kestrawing::resource_png {

namespace fs = std::filesystem;

namespace {

// Bad input, found before anything is written.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void refuse_existing(const fs::path& path) {
    std::error_code error;
    if (fs::symlink_status(path, error).type() != fs::file_type::not_found)
        throw Refusal(path.string() + ": already exists; choose an output that does not");
}

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

using Pictures = std::vector<std::pair<fs::path, render::Picture>>;

// What the input holds, and where each picture goes.
Pictures pictures_of(const std::string& input, const std::vector<uint8_t>& bytes, const fs::path& output) {
    if (ends_with(input, ".bmp")) return {{output, render::picture_of(resource_reader::decode_bmp_file(bytes))}};
    Pictures pictures;
    for (const resource_reader::PeResource& resource : resource_reader::read_pe_resources(bytes)) {
        if (resource.type != resource_reader::resource_type_bitmap) continue;
        char name[32];
        std::snprintf(name, sizeof name, "0x%X.png", resource.id);
        pictures.emplace_back(output / name, render::picture_of(resource_reader::decode_dib(resource.bytes)));
    }
    if (pictures.empty()) throw std::runtime_error("holds no bitmap resources");
    return pictures;
}

// The folder the pictures go into must be one, or be makeable as one: nothing in the way of it.
void refuse_unusable_folder(const fs::path& folder) {
    std::error_code error;
    for (fs::path place = folder; !place.empty(); place = place.parent_path()) {
        const fs::file_status status = fs::symlink_status(place, error);
        if (fs::is_symlink(status) && !fs::exists(place, error))
            throw Refusal(place.string() + ": expected a folder for the pictures, found a link to nothing");
        if (fs::exists(status)) {
            if (!fs::is_directory(place, error))
                throw Refusal(place.string() + ": expected a folder for the pictures, found a file");
            return;
        }
        if (place == place.parent_path()) return;
    }
}

void check_output(const std::string& input, const fs::path& output) {
    if (output.empty()) throw Refusal("expected an output directory or .png, got an empty path");
    if (!ends_with(input, ".bmp")) return refuse_unusable_folder(output);
    if (!output.has_filename()) throw Refusal(output.string() + ": expected a .png file name, got a folder's");
    refuse_unusable_folder(output.parent_path());
}

void write_all(const Pictures& pictures) {
    // Every name is checked before the first file is written, so a refusal leaves nothing behind.
    for (const auto& picture : pictures) refuse_existing(picture.first);
    for (const auto& picture : pictures) {
        const fs::path folder = picture.first.parent_path().empty() ? "." : picture.first.parent_path();
        std::error_code error;
        fs::create_directories(folder, error);
        if (error) throw std::runtime_error(folder.string() + ": cannot make the folder: " + error.message());
        render::write_new_png(picture.first.string(), picture.second);
    }
}

}  // namespace

}  // namespace kestrawing::resource_png

int main(int argc, char** argv) {
    using namespace kestrawing::render;
    using namespace kestrawing::resource_reader;
    using namespace kestrawing::resource_png;
    using namespace kestrawing::program_options;
    const char* usage = "usage: %s <module or .bmp> <output directory or .png>\n";
    if (help_asked(argc, argv)) {
        std::printf(usage, argv[0]);
        return 0;
    }
    if (const char* option = unknown_option(argc, argv)) {
        std::fprintf(
            stderr, "kestrawing_resource_png: unknown option %s (a file whose name starts with - is given as ./NAME)\n",
            option);
        std::fprintf(stderr, usage, argv[0]);
        return 2;
    }
    if (argc != 3) {
        std::fprintf(stderr, usage, argv[0]);
        return 2;
    }
    const std::string input = argv[1];
    const fs::path output = argv[2];
    std::error_code error;
    if (!fs::is_regular_file(input, error)) {
        std::fprintf(stderr, "%s: expected a module or .bmp file, found %s\n", input.c_str(),
                     fs::exists(input, error) ? "something else" : "nothing");
        return 2;
    }
    Pictures pictures;
    try {
        check_output(input, output);
        pictures = pictures_of(input, read_file_bytes(input), output);
    } catch (const Refusal& refusal) {
        std::fprintf(stderr, "%s\n", refusal.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", input.c_str(), error.what());
        return 2;
    }
    try {
        write_all(pictures);
    } catch (const Refusal& refusal) {
        std::fprintf(stderr, "%s\n", refusal.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
