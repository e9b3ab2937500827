// SPDX-License-Identifier: MIT
// Renders pictures to PNG for looking at them:
//   kestrawing_resource_png Kestrawing.gau <output directory>   every bitmap resource, as <id>.png
//   kestrawing_resource_png picture.bmp <output .png>
#include <png.h>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "host/dib_image.h"
#include "host/pe_resources.h"

namespace {

void write_png(const DibImage& image, const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    static_assert(sizeof(Rgb) == 3, "rows are handed to libpng as packed RGB");
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr)) {
        throw std::runtime_error(path + ": " + png.message);
    }
}

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <module or .bmp> <output directory or .png>\n", argv[0]);
        return 2;
    }
    const std::string input = argv[1];
    const std::string output = argv[2];
    try {
        const std::vector<uint8_t> bytes = read_file_bytes(input);
        if (ends_with(input, ".bmp")) {
            write_png(decode_bmp_file(bytes), output);
            return 0;
        }
        for (const PeResource& resource : read_pe_resources(bytes)) {
            if (resource.type == resource_type_bitmap) {
                char name[32];
                std::snprintf(name, sizeof name, "/0x%X.png", resource.id);
                write_png(decode_dib(resource.bytes), output + name);
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
