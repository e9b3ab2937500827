// SPDX-License-Identifier: MIT
#include "png_file.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace kestrawing::render {

// Moves pictures between memory and PNG. Files are written and read through libpng's simplified
// interface, which takes the pixel array as it is, while encoding to a string uses the row
// interface, where the compression can be tuned. Both depend on a colour being exactly three bytes
// without padding. Failures leave the public functions as exceptions, including those libpng
// reports by a jump.
static_assert(sizeof(Colour) == 3, "pictures are handed to libpng as packed RGB");

namespace {

png_image image_of(const Picture& picture) {
    // The simplified interface needs every field it is not given to be zero.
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
    // A row stride of 0 tells libpng that the rows follow each other without gaps, as they do in a
    // picture's pixels.
    if (!png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path + ": " + image.message);
}

void write_new_png(const std::string& path, const Picture& picture) {
    // "x": never replace a file that appeared since the name was checked.
    FILE* file = std::fopen(path.c_str(), "wbx");
    if (!file) throw std::runtime_error(path + ": cannot create the file: " + std::strerror(errno));
    png_image image = image_of(picture);
    const bool written = png_image_write_to_stdio(&image, file, 0, picture.pixels.data(), 0, nullptr);
    // Closing flushes what is still buffered, so a full disk may show only here. It also comes
    // before the throw, so the file is not left open.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        throw std::runtime_error(path + ": cannot write the PNG" +
                                 (written ? std::string() : std::string(": ") + image.message));
}

namespace {

void append_bytes(png_structp png, png_bytep data, size_t length) {
    // libpng hands over the file in consecutive pieces; the pointer is the string registered in
    // encode_rows.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// It has to exist although it does nothing: given no flush function, libpng would use its default,
// which treats the string as a C file.
void no_flush(png_structp) {}

// libpng reports failures by longjmp, so nothing with a destructor may live in this frame.
bool encode_rows(png_structp png, png_infop info, const Picture& picture, std::string* bytes, png_bytep* rows) {
    // This has to come before the calls that can fail. A failure in any of them returns here with
    // a nonzero value and leaves the function as false.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, bytes, append_bytes, no_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Speed over size: the picture goes to a browser on the same machine, many times a second.
    png_set_compression_level(png, 1);
    // The two settings work together: the Sub filter stores each pixel as its difference from the
    // one on its left, so flat areas become runs of zeros, which this strategy compresses quickly.
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

std::string encode_png(const Picture& picture) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_bytep> rows;
    // libpng's row type is not const, but writing without transformations only reads the pixels.
    // The list is built here, outside the frame that a jump may leave.
    for (int y = 0; y < picture.height; ++y)
        rows.push_back(reinterpret_cast<png_bytep>(const_cast<Colour*>(&picture.at(0, y))));
    std::string bytes;
    // A third of the raw size is only a first guess; the string grows if it needs more.
    bytes.reserve(static_cast<size_t>(picture.width) * picture.height);
    const bool encoded = info && encode_rows(png, info, picture, &bytes, rows.data());
    // Runs on success and failure alike, before the throw, and accepts pointers that are still
    // null.
    png_destroy_write_struct(&png, &info);
    if (!encoded) throw std::runtime_error("cannot encode a picture as PNG");
    return bytes;
}

Picture read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error("cannot read " + path + ": " + image.message);
    // The first read fetched only the header. Setting the format now makes libpng convert other
    // kinds of PNG to plain RGB, which matches the buffer allocated next.
    image.format = PNG_FORMAT_RGB;
    Picture picture(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot read " + path + ": " + image.message);
    return picture;
}

}  // namespace kestrawing::render
