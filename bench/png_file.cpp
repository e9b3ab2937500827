// SPDX-License-Identifier: MIT
#include "bench/png_file.h"

#include <png.h>

#include <stdexcept>

static_assert(sizeof(Colour) == 3, "pictures are handed to libpng as packed RGB");

namespace {

// Describes the picture for libpng's simplified interface, for both writers. The braces zero the
// remaining fields, which libpng expects before a call.
png_image image_of(const Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    return image;
}

}  // namespace

void write_png(const std::string& path, const Picture& picture) {
    png_image image = image_of(picture);
    // The zero before the null pointer is the row stride and stands for rows without gaps; the
    // null is the colour map, which RGB does not use.
    if (!png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path + ": " + image.message);
}

std::string encode_png(const Picture& picture) {
    png_image image = image_of(picture);
    // Room for the worst case, so that one pass encodes.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.pixels.data(), 0, nullptr))
        throw std::runtime_error(std::string("cannot encode a picture as PNG: ") + image.message);
    // The call has set size to the bytes really written, so the unused rest of the reserve is cut
    // off.
    bytes.resize(size);
    return bytes;
}

Picture read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Reads only the header, which gives the size needed to allocate the picture before the pixels
    // are read.
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error("cannot read " + path + ": " + image.message);
    // Asks libpng to convert, so that grey or palette files also arrive as three bytes per pixel.
    image.format = PNG_FORMAT_RGB;
    Picture picture(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot read " + path + ": " + image.message);
    return picture;
}
