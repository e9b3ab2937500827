// SPDX-License-Identifier: MIT
#pragma once
#include <filesystem>
#include <string>

#include "bitmap_set.h"
#include "dib_image.h"
#include "picture.h"

namespace kestrawing::host {
class SubstituteHost;
}  // namespace kestrawing::host

namespace kestrawing::render {

// A decoded bitmap's pixels as a picture.
Picture picture_of(const resource_reader::DibImage& image);

// Every bitmap resource of a PE module file (Kestrawing.gau), by id.
BitmapSet bitmaps_from_module_file(const std::filesystem::path& path);  // throws std::runtime_error

// The bitmaps a resource script names ("0x1000 BITMAP \"bitmaps/monitor_face.bmp\"" lines, the id
// a number or a name that a header the script includes defines), read from their .bmp files: what
// the native module, which carries no resources, would show.
BitmapSet bitmaps_from_resource_script(const std::string& path);  // throws std::runtime_error

// A .gau or .dll file's resources, or a resource script's files.
BitmapSet bitmaps_from(const std::filesystem::path& path);  // throws std::runtime_error

// Throws InputError listing, in hex, the bitmaps the module's elements show that `source`
// lacks: a face drawn without them would be silently black.
void check_bitmaps_cover(host::SubstituteHost& host, const BitmapSet& bitmaps, const std::string& source);

}  // namespace kestrawing::render
